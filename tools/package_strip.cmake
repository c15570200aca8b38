# Run by cpack on the staged files before it packs them: drops the .comment
# section (the compiler's and the C runtime's version strings) from the
# programs, as Debian's own packaging does when it strips them.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
if(NOT programs)
  message(FATAL_ERROR "package_strip: no programs in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program ${programs})
  execute_process(COMMAND "${CPACK_TORVELA_OBJCOPY}" --remove-section=.comment "${program}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "package_strip: objcopy failed on ${program}")
  endif()
endforeach()
