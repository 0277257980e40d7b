# Writes the help collection (run as a script: cmake -D... -P build-help.cmake,
# with the variables help/CMakeLists.txt gives):
#   HELP_SOURCE_DIR  this folder (doc/ and the two project templates)
#   HELP_IMAGE_DIR   the documentation images, where the image step left them
#                    (it may not exist)
#   HELP_WORK_DIR    a scratch folder, emptied first
#   HELP_OUTPUT_DIR  the installation's help folder
#   HELP_NAMESPACE   the documentation namespace
#   HELP_GENERATOR   Qt's help generator
#
# A page shows a documentation image as one paragraph of its own,
#   <p class="shot"><img src="../../images/NAME.png" alt="..."></p>
# which is left out when images/NAME.png was not made; the collection holds
# the images its pages show and nothing else.
cmake_minimum_required(VERSION 3.25)

foreach(variable HELP_SOURCE_DIR HELP_IMAGE_DIR HELP_WORK_DIR HELP_OUTPUT_DIR HELP_NAMESPACE HELP_GENERATOR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "build-help.cmake needs ${variable}")
  endif()
endforeach()

set(doc ${HELP_WORK_DIR}/doc)
file(REMOVE_RECURSE ${HELP_WORK_DIR})
file(MAKE_DIRECTORY ${doc})

# The pages, with the images that exist.
file(GLOB_RECURSE sources RELATIVE ${HELP_SOURCE_DIR}/doc ${HELP_SOURCE_DIR}/doc/*)
list(SORT sources)
set(pages "")
set(images "")
set(shot_pattern "<p class=\"shot\"><img src=\"[./]*images/[A-Za-z0-9_]+\\.png\"[^>]*></p>\n?")
foreach(source ${sources})
  get_filename_component(folder ${doc}/${source} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  if(NOT source MATCHES "\\.html$")
    file(COPY_FILE ${HELP_SOURCE_DIR}/doc/${source} ${doc}/${source})
    continue()
  endif()
  list(APPEND pages ${source})
  file(READ ${HELP_SOURCE_DIR}/doc/${source} text)
  string(REGEX MATCHALL "${shot_pattern}" shots "${text}")
  foreach(shot ${shots})
    string(REGEX REPLACE ".*images/([A-Za-z0-9_]+\\.png).*" "\\1" image "${shot}")
    if(EXISTS ${HELP_IMAGE_DIR}/${image})
      if(NOT image IN_LIST images)
        list(APPEND images ${image})
      endif()
    else()
      string(REPLACE "${shot}" "" text "${text}")
    endif()
  endforeach()
  file(WRITE ${doc}/${source} "${text}")
endforeach()
if(images)
  file(MAKE_DIRECTORY ${doc}/images)
  list(SORT images)
  foreach(image ${images})
    file(COPY_FILE ${HELP_IMAGE_DIR}/${image} ${doc}/images/${image})
  endforeach()
endif()

# Every page has its place in the contents, and every entry of the contents
# is a page.
file(READ ${HELP_SOURCE_DIR}/kyrhelp.qhp.in project)
string(REGEX MATCHALL "ref=\"[^\"#]+" references "${project}")
list(TRANSFORM references REPLACE "^ref=\"" "")
foreach(reference ${references})
  if(NOT reference IN_LIST pages)
    message(FATAL_ERROR "kyrhelp.qhp.in: the contents name ${reference}, which is not a page of doc/")
  endif()
endforeach()
foreach(page ${pages})
  if(NOT page IN_LIST references)
    message(FATAL_ERROR "kyrhelp.qhp.in: doc/${page} has no entry in the contents")
  endif()
endforeach()

# The project lies in the documentation folder: the generator stores each
# file by its path from the project, and a page's address is that path
# below the virtual folder.
set(HELP_FILES "")
foreach(source ${sources})
  string(APPEND HELP_FILES "      <file>${source}</file>\n")
endforeach()
foreach(image ${images})
  string(APPEND HELP_FILES "      <file>images/${image}</file>\n")
endforeach()
configure_file(${HELP_SOURCE_DIR}/kyrhelp.qhp.in ${doc}/kyrhelp.qhp @ONLY)
configure_file(${HELP_SOURCE_DIR}/kyrhelp.qhcp.in ${HELP_WORK_DIR}/kyrhelp.qhcp @ONLY)

# The generator warns and goes on where a file is missing: a warning fails
# the step.
foreach(step "doc/kyrhelp.qhp;kyrhelp.qch" "kyrhelp.qhcp;kyrhelp.qhc")
  list(GET step 0 input)
  list(GET step 1 output)
  execute_process(COMMAND ${HELP_GENERATOR} ${HELP_WORK_DIR}/${input} -o ${HELP_WORK_DIR}/${output}
    WORKING_DIRECTORY ${HELP_WORK_DIR}
    RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT result EQUAL 0 OR said MATCHES "Warning:|Error:" OR NOT EXISTS ${HELP_WORK_DIR}/${output})
    message(FATAL_ERROR "${HELP_GENERATOR} ${input} failed (${result}):\n${said}")
  endif()
endforeach()

# Into the installation, each file whole: copied beside its place, then
# renamed over it. The collection names its documentation file relative to
# itself, so the two stay together.
file(MAKE_DIRECTORY ${HELP_OUTPUT_DIR})
foreach(file kyrhelp.qch kyrhelp.qhc)
  file(COPY_FILE ${HELP_WORK_DIR}/${file} ${HELP_OUTPUT_DIR}/.${file}.new)
  file(RENAME ${HELP_OUTPUT_DIR}/.${file}.new ${HELP_OUTPUT_DIR}/${file})
endforeach()
list(LENGTH pages page_count)
list(LENGTH images image_count)
message(STATUS "Help collection: ${page_count} pages, ${image_count} images")
