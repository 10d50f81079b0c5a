# Run by CPack on the staging tree of the Debian package, before it is packed (packaging.cmake):
# strips the programs, puts the copyright file and the changelog into the documentation folder
# and compresses the changelog and the man pages, as Debian keeps them. Timestamps stay out of
# the compressed files (gzip -n).
find_program(GZIP gzip REQUIRED)
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "No staging tree at ${root}")
endif()

# As dh_strip does: the debugging data and the compiler's notes go.
file(GLOB programs "${root}/${CPACK_DORVANEFE_BINDIR}/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_DORVANEFE_STRIP} --remove-section=.comment --remove-section=.note
                          --strip-unneeded "${program}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip failed on ${program}")
  endif()
endforeach()

set(doc "${root}/${CPACK_DORVANEFE_DOCDIR}")
file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_DORVANEFE_DEBIAN_DIR}/copyright" "${doc}/copyright")
file(COPY_FILE "${CPACK_DORVANEFE_DEBIAN_DIR}/changelog" "${doc}/changelog.Debian")
file(GLOB man_pages "${root}/${CPACK_DORVANEFE_MANDIR}/man*/*")
foreach(file "${doc}/changelog.Debian" ${man_pages})
  if(NOT file MATCHES "\\.gz$")
    execute_process(COMMAND ${GZIP} -9nf "${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip failed on ${file}")
    endif()
  endif()
endforeach()
# Installed files are read by all, whatever the umask of whoever packs them.
file(GLOB_RECURSE staged "${root}/*")
foreach(file IN LISTS staged)
  if(NOT IS_SYMLINK "${file}")
    if(file MATCHES "/bin/[^/]+$")
      file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
  endif()
endforeach()
