# cmake -DINSTALLED=<build>/installed-files.txt -P uninstall.cmake
# Removes every file that the last install put in place (the list names them in full,
# with any DESTDIR), then each folder of the program's
# own (one named orvalstrand, or inside one) that is left empty. Folders shared with other
# programs (bin, the icon theme, applications) stay.
file(STRINGS "${INSTALLED}" installed)
set(folders)
foreach(file IN LISTS installed)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  while(folder MATCHES "/orvalstrand(/|$)" AND IS_DIRECTORY "${folder}")
    file(GLOB left "${folder}/*" "${folder}/.*")
    if(left)
      break()
    endif()
    message(STATUS "Removing ${folder}/")
    file(REMOVE_RECURSE "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
file(REMOVE "${INSTALLED}")
