# vorkan_plain_copyright(SOURCE OUTPUT): the Debian copyright file SOURCE
# (machine-readable, as the Debian package keeps it) written to OUTPUT as a
# person reads it, for the Windows installer's licence page:
#
#   <Upstream-Name>
#
#   Copyright <each holder>
#
#   <each licence's text>
#
# The other fields (Format, Files, Upstream-Contact, ...) and the licences'
# short names are left out; a " ." line of a text is an empty line. Lines
# end in CR LF, as the installer's licence page wants them. The build is
# configured again when SOURCE changes.
function(vorkan_plain_copyright source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  set(title "")
  set(holders "")
  set(licences "")
  set(field "")
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" end)
    if(end EQUAL -1)
      set(line "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${end} line)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${text}" ${end} -1 text)
    endif()
    if(line MATCHES "^([A-Za-z-]+):[ \t]*(.*)$")
      set(field "${CMAKE_MATCH_1}")
      set(value "${CMAKE_MATCH_2}")
      if(field STREQUAL "Upstream-Name")
        set(title "${value}\n\n")
      elseif(field STREQUAL "Copyright" AND NOT value STREQUAL "")
        string(APPEND holders "Copyright ${value}\n")
      elseif(field STREQUAL "License")
        string(APPEND licences "\n")
      endif()
    elseif(line MATCHES "^[ \t]+(.*)$")
      # A field's next line.
      set(value "${CMAKE_MATCH_1}")
      if(field STREQUAL "Copyright")
        string(APPEND holders "Copyright ${value}\n")
      elseif(field STREQUAL "License")
        if(value STREQUAL ".")
          set(value "")
        endif()
        string(APPEND licences "${value}\n")
      endif()
    endif()
  endwhile()
  string(REPLACE "\n" "\r\n" plain "${title}${holders}${licences}")
  file(WRITE ${output} "${plain}")
endfunction()
