# DebianFiles: the files a Debian package carries beside the game, written at build time.
#
#   cmake -DWRITE=changelog -DMETAINFO=... -DPACKAGE=zellivan -DVERSION=1.0.0
#         -DMAINTAINER="Name <address>" -DOUTPUT=changelog.gz -P DebianFiles.cmake
#   cmake -DWRITE=copyright -DTEMPLATE=copyright.in -DFONTS=assets/fonts
#         -DMAINTAINER="Name <address>" -DOUTPUT=copyright -P DebianFiles.cmake
#   cmake -DWRITE=gzip -DINPUT=zellivan.6 -DOUTPUT=zellivan.6.gz -P DebianFiles.cmake
#
# The changelog is the AppStream metainfo's list of releases, newest first, so the two cannot
# disagree; its newest release must be the version being packaged. Files are compressed with
# gzip -9n: no name and no time stamp inside, so the same input makes the same bytes.
cmake_minimum_required(VERSION 3.25)

function(gzip_file input output)
  execute_process(COMMAND gzip -9n -c "${input}" OUTPUT_FILE "${output}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${input} failed")
  endif()
endfunction()

# The text between <tag> and </tag>, entities decoded and white space collapsed.
function(xml_text xml out)
  string(REGEX REPLACE "<[^>]*>" "" text "${xml}")
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  string(STRIP "${text}" text)
  foreach(pair "&lt;|<" "&gt;|>" "&quot;|\"" "&apos;|'" "&amp;|&")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 entity)
    list(GET pair 1 character)
    string(REPLACE "${entity}" "${character}" text "${text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# "  * " and the text, wrapped at 80 columns with continuation lines indented under it.
function(changelog_item text out)
  string(REPLACE " " ";" words "${text}")
  set(lines "")
  set(line "  *")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(length GREATER 80 AND NOT line STREQUAL "  *" AND NOT line STREQUAL "   ")
      string(APPEND lines "${line}\n")
      set(line "   ")
    endif()
    string(APPEND line " ${word}")
  endforeach()
  set(${out} "${lines}${line}\n" PARENT_SCOPE)
endfunction()

function(write_changelog)
  file(READ "${METAINFO}" xml)
  string(REGEX MATCHALL "<release [^>]*>" starts "${xml}")
  if(NOT starts)
    message(FATAL_ERROR "${METAINFO} lists no release")
  endif()
  set(changelog "")
  set(first TRUE)
  foreach(start IN LISTS starts)
    string(REGEX MATCH "version=\"([^\"]+)\"" _ "${start}")
    set(version "${CMAKE_MATCH_1}")
    string(REGEX MATCH "date=\"([0-9-]+)\"" _ "${start}")
    set(date "${CMAKE_MATCH_1}")
    if(first AND NOT version STREQUAL VERSION)
      message(FATAL_ERROR "the newest release in ${METAINFO} is ${version}, but the project's "
                          "version is ${VERSION}: add a <release> for it")
    endif()
    set(first FALSE)
    if(date STREQUAL "")
      message(FATAL_ERROR "release ${version} in ${METAINFO} has no date")
    endif()
    # This release's own element: from its start to the next </release> (or a self-closed one).
    string(FIND "${xml}" "${start}" at)
    string(SUBSTRING "${xml}" ${at} -1 rest)
    string(FIND "${rest}" "</release>" end)
    if(start MATCHES "/>$" OR end EQUAL -1)
      set(body "")
    else()
      string(SUBSTRING "${rest}" 0 ${end} body)
    endif()
    string(REGEX MATCHALL "<(p|li)>[^<]*</(p|li)>" paragraphs "${body}")
    set(items "")
    foreach(paragraph IN LISTS paragraphs)
      xml_text("${paragraph}" text)
      changelog_item("${text}" item)
      string(APPEND items "${item}")
    endforeach()
    if(items STREQUAL "")
      changelog_item("Release ${version}." items)
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C TZ=UTC date -R -u -d "${date}"
                    OUTPUT_VARIABLE when OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "release ${version}: '${date}' is not a date")
    endif()
    string(APPEND changelog "${PACKAGE} (${version}) unstable; urgency=medium\n\n${items}\n"
                            " -- ${MAINTAINER}  ${when}\n\n")
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}")
  file(WRITE "${OUTPUT}.txt" "${changelog}")
  gzip_file("${OUTPUT}.txt" "${OUTPUT}")
  file(REMOVE "${OUTPUT}.txt")
endfunction()

# A file's text as the continuation lines of a field: each line indented by a space, an empty
# line as " .".
function(as_field_text path out)
  file(STRINGS "${path}" lines ENCODING UTF-8)
  set(text "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "[ \t\r]+$" "" line "${line}")
    if(line STREQUAL "")
      string(APPEND text " .\n")
    else()
      string(APPEND text " ${line}\n")
    endif()
  endforeach()
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The "Files: *" paragraph of a machine-readable copyright file, or "" when it has none.
function(upstream_paragraph path out)
  file(READ "${path}" text)
  string(REGEX MATCH "(^|\n)Files: \\*\n([^\n]+\n?)+" paragraph "${text}")
  string(REGEX REPLACE "^\n?Files: \\*\n" "" paragraph "${paragraph}")
  string(REGEX REPLACE "[ \t]+\n" "\n" paragraph "${paragraph}")
  string(REGEX REPLACE "\n$" "" paragraph "${paragraph}")
  set(${out} "${paragraph}" PARENT_SCOPE)
endfunction()

# The template with each "@NAME.LICENSE.txt@" line replaced by that licence file, and a
# paragraph for every other font whose licence file is machine-readable.
function(write_copyright)
  file(READ "${TEMPLATE}" copyright)
  string(REPLACE "@ZELLIVAN_MAINTAINER@" "${MAINTAINER}" copyright "${copyright}")
  file(GLOB licences RELATIVE "${FONTS}" "${FONTS}/*.LICENSE.txt")
  list(SORT licences)
  set(fontParagraphs "")
  foreach(licence IN LISTS licences)
    string(REGEX REPLACE "\\.LICENSE\\.txt$" ".ttf" font "${licence}")
    if(copyright MATCHES "@${licence}@")
      as_field_text("${FONTS}/${licence}" text)
      string(REPLACE "@${licence}@" "${text}" copyright "${copyright}")
      continue()
    endif()
    upstream_paragraph("${FONTS}/${licence}" paragraph)
    if(paragraph STREQUAL "")
      message(FATAL_ERROR "${FONTS}/${licence} has no \"Files: *\" paragraph: give the font a "
                          "paragraph of its own in ${TEMPLATE}")
    endif()
    file(STRINGS "${FONTS}/${licence}" upstream REGEX "^Upstream-Name: ")
    string(REPLACE "Upstream-Name: " "" upstream "${upstream}")
    string(APPEND fontParagraphs "Files: assets/fonts/${font}\n${paragraph}\n"
                                 "Comment: Cut from Debian's package of ${upstream} to the "
                                 "characters the game shows, with a family name of its own; "
                                 "renamed.\n\n")
  endforeach()
  # The fonts come after the game's own paragraphs and before the stand-alone licences.
  string(FIND "${copyright}" "\n\nLicense: " firstLicence)
  string(SUBSTRING "${copyright}" 0 ${firstLicence} head)
  string(SUBSTRING "${copyright}" ${firstLicence} -1 tail)
  string(REGEX REPLACE "^\n+" "" tail "${tail}")
  file(WRITE "${OUTPUT}" "${head}\n\n${fontParagraphs}${tail}")
endfunction()

if(WRITE STREQUAL "changelog")
  write_changelog()
elseif(WRITE STREQUAL "copyright")
  write_copyright()
elseif(WRITE STREQUAL "gzip")
  gzip_file("${INPUT}" "${OUTPUT}")
else()
  message(FATAL_ERROR "DebianFiles.cmake: WRITE must be changelog, copyright or gzip")
endif()
