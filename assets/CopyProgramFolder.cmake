# Brings the program folder up to date with what the program ships, without overwriting what the
# practice changed there (a template saved in the designer, a help page, a picture).
#   cmake -DSOURCE=<shipped folder> -DDEST=<program folder> -P CopyProgramFolder.cmake
#
# DEST/.shipped lists every file copied, with the SHA-256 of the version copied. A shipped file is
# copied when the program folder has none, or when the one there is still the version last shipped
# (nobody changed it). A file that differs from what was last shipped (or, with a record, that was there
# before the program shipped one) belongs to the practice and stays; the build says so.
#
# A folder filled by a build that kept no record: the templates in REPORT/ and Reports/ (where the report
# designer saves) that differ from the shipped ones may be the practice's and stay; every other shipped
# file (help pages, language texts, pictures) is replaced by the shipped version. Data/ (the archives
# and the data they are made from) and the settings file are never replaced without a record.

if(NOT SOURCE OR NOT DEST)
  message(FATAL_ERROR "CopyProgramFolder: SOURCE and DEST are required")
endif()

set(manifest "${DEST}/.shipped")
set(have_record FALSE)
if(EXISTS "${manifest}")
  set(have_record TRUE)
  file(STRINGS "${manifest}" lines ENCODING UTF-8)
  foreach(line IN LISTS lines)
    string(FIND "${line}" "\t" tab)
    if(tab GREATER 0)
      string(SUBSTRING "${line}" 0 ${tab} hash)
      math(EXPR from "${tab} + 1")
      string(SUBSTRING "${line}" ${from} -1 path)
      string(MD5 key "${path}")
      set("known_${key}" "${hash}")
    endif()
  endforeach()
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
list(SORT files)
set(out "")
set(kept "")
foreach(path IN LISTS files)
  file(SHA256 "${SOURCE}/${path}" new_hash)
  string(MD5 key "${path}")
  set(target "${DEST}/${path}")
  set(record "${new_hash}")
  if(NOT EXISTS "${target}")
    get_filename_component(dir "${target}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${SOURCE}/${path}" "${target}")
  else()
    file(SHA256 "${target}" current_hash)
    if(current_hash STREQUAL new_hash)
      # Already the shipped version.
    elseif(DEFINED "known_${key}" AND current_hash STREQUAL "${known_${key}}")
      # The practice never changed it: the new version replaces the old one.
      file(COPY_FILE "${SOURCE}/${path}" "${target}")
    elseif(NOT have_record AND NOT path MATCHES "^(REPORT|Reports|Data)/" AND NOT path STREQUAL "Odonix5.ini")
      # An older build's copy of a file the practice does not edit: the shipped version replaces it.
      file(COPY_FILE "${SOURCE}/${path}" "${target}")
    else()
      # The practice's own version: kept, and the record keeps what was shipped before (if anything),
      # so the file stays the practice's until they remove it.
      list(APPEND kept "${path}")
      if(DEFINED "known_${key}")
        set(record "${known_${key}}")
      else()
        set(record "")
      endif()
    endif()
  endif()
  if(NOT record STREQUAL "")
    string(APPEND out "${record}\t${path}\n")
  endif()
endforeach()

file(WRITE "${manifest}.new" "${out}")
file(RENAME "${manifest}.new" "${manifest}")
foreach(path IN LISTS kept)
  message(STATUS "Program folder: ${path} was changed in the program folder and is kept")
endforeach()
