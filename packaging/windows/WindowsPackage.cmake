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
foreach(size 16 24 32 48 64 112 256)
    set(png ${CMAKE_BINARY_DIR}/packaging/icon-${size}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${MENUKAART_RSVG_CONVERT} -w ${size} -h ${size}
                -o ${png} ${PROJECT_SOURCE_DIR}/data/nl.dorsel.menukaart.svg
        DEPENDS ${PROJECT_SOURCE_DIR}/data/nl.dorsel.menukaart.svg VERBATIM)
    if(NOT size EQUAL 112) # 112: the installer's panel
        list(APPEND menukaart_icon_pngs ${png})
    endif()
endforeach()
add_custom_command(OUTPUT ${menukaart_icon}
    COMMAND ${MENUKAART_ICOTOOL} -c -o ${menukaart_icon} ${menukaart_icon_pngs}
    DEPENDS ${menukaart_icon_pngs} VERBATIM)

configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/menukaart.rc.in
               ${CMAKE_BINARY_DIR}/packaging/menukaart.rc @ONLY)
# The installer's pictures, in place of NSIS's own: the program's icon on an
# orange panel on the first and last page, and beside each page's title.
find_program(MENUKAART_CONVERT convert REQUIRED)
set(menukaart_installer_panel ${CMAKE_BINARY_DIR}/packaging/installer-panel.bmp)
set(menukaart_installer_header ${CMAKE_BINARY_DIR}/packaging/installer-header.bmp)
add_custom_command(OUTPUT ${menukaart_installer_panel} ${menukaart_installer_header}
    COMMAND ${MENUKAART_CONVERT} -size 164x314 "gradient:#FFB74D-#FF9800"
            ${CMAKE_BINARY_DIR}/packaging/icon-112.png -gravity north -geometry +0+56 -composite
            -type TrueColor BMP3:${menukaart_installer_panel}
    COMMAND ${MENUKAART_CONVERT} -size 150x57 xc:white ${CMAKE_BINARY_DIR}/packaging/icon-48.png
            -gravity west -geometry +10+0 -composite -type TrueColor BMP3:${menukaart_installer_header}
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/icon-112.png ${CMAKE_BINARY_DIR}/packaging/icon-48.png VERBATIM)
add_custom_target(menukaart_icon ALL DEPENDS ${menukaart_icon} ${menukaart_installer_panel}
                                             ${menukaart_installer_header})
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
# What the folder ships of others, with its licences.
include(${CMAKE_CURRENT_LIST_DIR}/ThirdPartyNotices.cmake)
menukaart_third_party_notices(${CMAKE_BINARY_DIR}/packaging/THIRD-PARTY-NOTICES.txt)
install(FILES ${CMAKE_BINARY_DIR}/packaging/THIRD-PARTY-NOTICES.txt DESTINATION .)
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
# The same keys for every version (CPack's default holds the version), so that
# an install of a newer version finds and replaces an older one.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Dorsel menukaart")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/dist)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_NSIS_PACKAGE_NAME "Dorsel menukaart")
set(CPACK_NSIS_DISPLAY_NAME "Dorsel menukaart")
# For all users (/AllUsers); for one user it is their %LOCALAPPDATA%\Programs.
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${menukaart_icon})
set(CPACK_NSIS_MUI_UNIICON ${menukaart_icon})
set(CPACK_NSIS_MUI_WELCOMEFINISHPAGE_BITMAP ${menukaart_installer_panel})
set(CPACK_NSIS_MUI_HEADERIMAGE ${menukaart_installer_header})
set(CPACK_NSIS_INSTALLED_ICON_NAME menukaart.exe)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# The notices are a file and a Start-menu link, not a page to accept.
set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
# menukaart.nsh: the scope, the links, the finish page, a running program
# closed before its files are touched, and an earlier version uninstalled
# quietly before the files (CPack's own asks in English and only looks for
# installs for all users).
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL OFF)
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "Call UninstallPrevious")
set(CPACK_NSIS_CREATE_ICONS_EXTRA "Call CreateLinks")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Call un.DeleteLinks")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "Call un.WaitUntilClosed")
# The installer is named "...-win64-setup.exe" beside "...-win64.zip".
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackOptions.cmake)

# The NSIS script: CPack's template with our edits, and our part of it.
include(${CMAKE_CURRENT_LIST_DIR}/NsisTemplate.cmake)
set(menukaart_nsis_dir ${CMAKE_BINARY_DIR}/packaging/nsis)
configure_file(${CMAKE_CURRENT_LIST_DIR}/menukaart.nsh.in ${menukaart_nsis_dir}/menukaart.nsh @ONLY)
menukaart_nsis_template(${menukaart_nsis_dir} ${menukaart_nsis_dir}/menukaart.nsh)
list(PREPEND CMAKE_MODULE_PATH ${menukaart_nsis_dir})
include(CPack)
