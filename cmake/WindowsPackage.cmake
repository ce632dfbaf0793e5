# The Windows program as a folder that runs on a clean Windows (menukaart.exe,
# the Qt DLLs and plugins it loads, the MinGW runtime), and CPack's zip and
# 64-bit NSIS installer made from it. No windeployqt exists for a Linux host,
# so the DLLs are listed here.
include_guard(GLOBAL)
enable_language(RC)

# The icon, made from the SVG at build time, and the version information.
find_program(MENUKAART_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(MENUKAART_ICOTOOL icotool REQUIRED)
set(menukaart_icon ${CMAKE_BINARY_DIR}/packaging/menukaart.ico)
set(menukaart_icon_pngs)
foreach(size 16 24 32 48 64 256)
    set(png ${CMAKE_BINARY_DIR}/packaging/icon-${size}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${MENUKAART_RSVG_CONVERT} -w ${size} -h ${size}
                -o ${png} ${PROJECT_SOURCE_DIR}/data/nl.dorsel.menukaart.svg
        DEPENDS ${PROJECT_SOURCE_DIR}/data/nl.dorsel.menukaart.svg VERBATIM)
    list(APPEND menukaart_icon_pngs ${png})
endforeach()
add_custom_command(OUTPUT ${menukaart_icon}
    COMMAND ${MENUKAART_ICOTOOL} -c -o ${menukaart_icon} ${menukaart_icon_pngs}
    DEPENDS ${menukaart_icon_pngs} VERBATIM)

configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/menukaart.rc.in
               ${CMAKE_BINARY_DIR}/packaging/menukaart.rc @ONLY)
add_custom_target(menukaart_icon DEPENDS ${menukaart_icon})
add_dependencies(menukaart menukaart_icon)
set_source_files_properties(${CMAKE_BINARY_DIR}/packaging/menukaart.rc TARGET_DIRECTORY menukaart
                            PROPERTIES OBJECT_DEPENDS ${menukaart_icon})
target_sources(menukaart PRIVATE ${CMAKE_BINARY_DIR}/packaging/menukaart.rc)

# The folder: the program, Qt's DLLs beside it, the plugins in the folders
# beside it where Qt looks for them, and the MinGW runtime that Qt's DLLs need.
set(menukaart_qt_modules Core Gui Widgets Concurrent PrintSupport)
foreach(module ${menukaart_qt_modules})
    install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
endforeach()
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QJpegPlugin> DESTINATION imageformats)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)

set(menukaart_mingw_runtime)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The MinGW runtime ${dll} was not found by ${CMAKE_CXX_COMPILER}")
    endif()
    list(APPEND menukaart_mingw_runtime ${path})
endforeach()
install(FILES ${menukaart_mingw_runtime} DESTINATION .)
# The licence of the DejaVu font compiled into the program.
find_file(MENUKAART_DEJAVU_LICENCE copyright PATHS /usr/share/doc/fonts-dejavu-core
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
install(FILES ${MENUKAART_DEJAVU_LICENCE} DESTINATION . RENAME DejaVu-font-licence.txt)
# Where the Wine tests find the DLLs without an install.
set(MENUKAART_WINDOWS_DLL_DIRS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
foreach(path ${menukaart_mingw_runtime})
    get_filename_component(dir ${path} DIRECTORY)
    list(APPEND MENUKAART_WINDOWS_DLL_DIRS ${dir})
endforeach()
list(REMOVE_DUPLICATES MENUKAART_WINDOWS_DLL_DIRS)

# The zip and the installer.
set(CPACK_GENERATOR ZIP NSIS)
# The NSIS snippets below hold quotes and backslashes that must reach NSIS as they are.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME menukaart)
set(CPACK_PACKAGE_VENDOR "Dorsel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dorsel menukaart: compose a printed menu card")
set(CPACK_PACKAGE_FILE_NAME menukaart-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Dorsel menukaart")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/dist)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_NSIS_PACKAGE_NAME "Dorsel menukaart")
set(CPACK_NSIS_DISPLAY_NAME "Dorsel menukaart")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${menukaart_icon})
set(CPACK_NSIS_MUI_UNIICON ${menukaart_icon})
set(CPACK_NSIS_INSTALLED_ICON_NAME menukaart.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The installer is named "...-win64-setup.exe" beside "...-win64.zip".
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/windows/CPackOptions.cmake)
# The Start-menu link starts the program in a Documents folder, where
# "menu.png" can be written and found (the program's own folder is read-only).
# NSIS takes a link's working folder from SetOutPath: installed for one user
# that is their Documents, installed for all users the Public Documents that
# every user may write in.
set(CPACK_NSIS_CREATE_ICONS_EXTRA [[
  SetOutPath "$DOCUMENTS"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Dorsel menukaart.lnk" "$INSTDIR\menukaart.exe"
  SetOutPath "$INSTDIR"
]])
set(CPACK_NSIS_DELETE_ICONS_EXTRA [[
  Delete "$SMPROGRAMS\$MUI_TEMP\Dorsel menukaart.lnk"
]])
# Our copy of CPack's NSIS.template.in (64-bit target, per-user install).
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
include(CPack)
