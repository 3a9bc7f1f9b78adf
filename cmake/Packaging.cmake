# The installed program and its Debian package (cpack -G DEB, see build-deb.sh).
#
# What ships goes to /usr/lib/clinora5: the program, the update-launcher library, the collation module
# and the shipped Data, Images, Language and templates; /usr/bin/clinora5 links to the program. What the
# practice makes lives in its practice folder (base/PracticeFolder.h), never under /usr.

set(CLINORA_INSTALL_DIR "lib/clinora5")
set(pkg "${PROJECT_SOURCE_DIR}/packaging")
set(stage "${CMAKE_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${stage}")

install(TARGETS Odonix5 RUNTIME DESTINATION "${CLINORA_INSTALL_DIR}")
install(TARGETS VarnexLU LIBRARY DESTINATION "${CLINORA_INSTALL_DIR}")
install(TARGETS clinora_collation LIBRARY DESTINATION "${CLINORA_INSTALL_DIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets/ProgramFolder/" DESTINATION "${CLINORA_INSTALL_DIR}"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Tells the program it runs installed: the practice's files go to the practice folder, never here.
file(WRITE "${stage}/clinora5.installed"
     "Clinora 5 installato: i file dello studio stanno nella cartella dello studio (vedere clinora5(1)).\n")
install(FILES "${stage}/clinora5.installed" DESTINATION "${CLINORA_INSTALL_DIR}")

file(CREATE_LINK "../lib/clinora5/Odonix5" "${stage}/clinora5" SYMBOLIC)
install(FILES "${stage}/clinora5" DESTINATION bin)

install(FILES "${pkg}/it.clinora.Clinora5.desktop" DESTINATION share/applications)
install(FILES "${pkg}/it.clinora.Clinora5.metainfo.xml" DESTINATION share/metainfo)
foreach(size 16 24 32 48 64 128 256)
  install(FILES "${pkg}/icons/it.clinora.Clinora5-${size}.png" DESTINATION "share/icons/hicolor/${size}x${size}/apps"
          RENAME it.clinora.Clinora5.png)
endforeach()
install(FILES "${pkg}/icons/it.clinora.Clinora5.svg" DESTINATION share/icons/hicolor/scalable/apps)

# Debian wants the manual page and the changelog compressed, without time stamps.
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(pair "clinora5.1|clinora5.1.gz" "changelog.Debian|changelog.Debian.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  add_custom_command(OUTPUT "${stage}/${target}"
    COMMAND ${GZIP_PROGRAM} -9n -c "${pkg}/${source}" > "${stage}/${target}"
    DEPENDS "${pkg}/${source}" VERBATIM)
  list(APPEND compressed "${stage}/${target}")
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${compressed})
install(FILES "${stage}/clinora5.1.gz" DESTINATION share/man/man1)
install(FILES "${stage}/changelog.Debian.gz" "${pkg}/copyright" DESTINATION share/doc/clinora5)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "clinora5")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "clinora5_${PROJECT_VERSION}-1_amd64")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "amd64")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Clinora 5 developers <sviluppo@clinora.it>")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "sqlcipher, postgresql-client")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "practice management for a dental surgery")
# The summary comes first; these lines follow it, CPack indents them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Clinora 5 keeps the archive of a dental practice: patients, clinical charts
with a note per tooth, treatments, diary and X-rays, orders to the dental
technician, agendas, the price list with stock, invoices and the other fiscal
documents, the cash book, the yearly transmission of health expenses, printed
reports with preview, e-mail and yearly charts. The archive is encrypted on
disk or kept on a PostgreSQL server. The user interface is in Italian.")
# Found by no library scan: Qt's platform plugins, Qt's Italian texts, the fonts of the prints, OpenGL
# for the three-dimensional charts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, fonts-dejavu-core, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
