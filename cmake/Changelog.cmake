# The Debian changelog (packaging/changelog) is the one place where the
# history of releases is written. The Debian package installs it as it is;
# what else needs the history or the release's date reads it from there.
#
#   vorkan (1.0) unstable; urgency=medium
#
#     * What changed, as users see it,
#       on as many lines as it needs.
#
#    -- NAME <ADDRESS>  Tue, 15 Dec 2026 12:00:00 +0000

set(vorkan_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(vorkan_month_names January February March April May June July August September October
  November December)

# vorkan_changelog_date(LINE PREFIX FILE): the date of an entry's last line
# LINE, as PREFIX_DAY and PREFIX_MONTH (two digits each), PREFIX_YEAR and
# PREFIX_MONTH_NAME; an error names FILE when LINE holds none.
function(vorkan_changelog_date line prefix file)
  if(NOT line MATCHES ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    message(FATAL_ERROR "${file}: no date in an entry's last line: ${line}")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  list(FIND vorkan_months ${CMAKE_MATCH_2} month)
  if(month EQUAL -1)
    message(FATAL_ERROR "${file}: no such month: ${line}")
  endif()
  list(GET vorkan_month_names ${month} month_name)
  math(EXPR month "${month} + 1")
  string(REGEX REPLACE "^([1-9])$" "0\\1" month ${month})
  string(REGEX REPLACE "^([1-9])$" "0\\1" day ${day})
  set(${prefix}_DAY ${day} PARENT_SCOPE)
  set(${prefix}_MONTH ${month} PARENT_SCOPE)
  set(${prefix}_YEAR ${year} PARENT_SCOPE)
  set(${prefix}_MONTH_NAME ${month_name} PARENT_SCOPE)
endfunction()

# vorkan_plain_changes(SOURCE TITLE OUTPUT): the changelog SOURCE written to
# OUTPUT as users read it, newest first, for the Windows downloads:
#
#   TITLE: what changed in each version, newest first.
#
#   Version 1.0, 15 December 2026
#
#     * What changed, as users see it,
#       on as many lines as it needs.
#
# The entries' distribution, urgency and signer are left out. Lines end in
# CR LF, as Windows' own text files do. The build is configured again when
# SOURCE changes.
function(vorkan_plain_changes source title output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  # A list would split a line at each semicolon: they are kept aside.
  file(READ ${source} text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(plain "${title}: what changed in each version, newest first.\n")
  set(version "")
  set(items "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[^ \t]+ \\(([^) \t]+)\\)")
      set(version ${CMAKE_MATCH_1})
      set(items "")
    elseif(line MATCHES "^ -- ")
      if(version STREQUAL "")
        message(FATAL_ERROR "${source}: an entry's last line with no entry: ${line}")
      endif()
      vorkan_changelog_date("${line}" entry ${source})
      string(REGEX REPLACE "^0" "" day ${entry_DAY})
      string(APPEND plain "\nVersion ${version}, ${day} ${entry_MONTH_NAME} ${entry_YEAR}\n\n${items}")
      set(version "")
    elseif(line MATCHES "^  (.*[^ \t])")
      string(APPEND items "  ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  if(NOT version STREQUAL "")
    message(FATAL_ERROR "${source}: the entry for ${version} has no last line")
  endif()
  string(REPLACE "<semicolon>" ";" plain "${plain}")
  string(REPLACE "\n" "\r\n" plain "${plain}")
  file(WRITE ${output} "${plain}")
endfunction()
