# Run by cpack before it makes the Debian package (CPACK_PRE_BUILD_SCRIPTS):
# writes the package's changelog.gz, the one entry in Debian's format that
# a native package needs, beside the project's own CHANGELOG.md.gz. Its
# author is the package's maintainer, which may come from cpack -D, so it
# is written here rather than when the project is built; its date is
# SOURCE_DATE_EPOCH's when that is set.
if(NOT CPACK_GENERATOR STREQUAL "DEB" OR NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
  return()
endif()
set(folder
    "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_DISPARITY_EVAL_DOCUMENTS}")
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${folder}/changelog"
  "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n"
  "\n"
  "  * Packaged from the project's sources by CPack; the project's changes\n"
  "    are in CHANGELOG.md.gz beside this file.\n"
  "\n"
  " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
find_program(gzip_program gzip REQUIRED)
execute_process(COMMAND "${gzip_program}" -9nf "${folder}/changelog"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${folder}/changelog")
endif()
