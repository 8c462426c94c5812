# Run by cpack once it has put the files to package in a folder of its own
# and before it packs them (CPACK_PRE_BUILD_SCRIPTS). With SOURCE_DATE_EPOCH
# set (scripts/release.sh sets the last commit's time), every file there is
# given that time, which the archives store with each file: a package then
# holds the same bytes whenever it is made.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND find ${CPACK_TEMPORARY_DIRECTORY} -exec touch --no-dereference
    --date=@$ENV{SOURCE_DATE_EPOCH} {} + COMMAND_ERROR_IS_FATAL ANY)
endif()
