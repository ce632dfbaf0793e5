# The installer's NSIS script: CPack's own NSIS.template.in with the few edits
# below, written at configure time into OUT_DIR, where CPack looks first (put
# OUT_DIR on CMAKE_MODULE_PATH). Everything else (our functions, the link and
# finish-page code) lives in menukaart.nsh, which the script includes. Each edit
# must find CPack's text: a CMake whose template reads differently stops the
# configure here, rather than build an installer that silently lacks the edit.
#   menukaart_nsis_template(OUT_DIR INCLUDE_FILE)
include_guard(GLOBAL)

# Replaces OLD with NEW in the variable TEXT_VAR; fails when OLD is not there.
function(_menukaart_nsis_edit text_var old new)
    string(FIND "${${text_var}}" "${old}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "CPack's NSIS.template.in has no '${old}': the installer edit no longer "
                            "applies to this CMake (${CMAKE_VERSION}); see packaging/windows/NsisTemplate.cmake")
    endif()
    string(REPLACE "${old}" "${new}" text "${${text_var}}")
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

function(menukaart_nsis_template out_dir include_file)
    set(cpack_template ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
    file(READ ${cpack_template} nsi)

    # A 64-bit installer (these machines and Wine here cannot run 32-bit
    # programs), right after the template's byte-order mark.
    _menukaart_nsis_edit(nsi [[; CPack install script designed for a nmake build]]
        "Target amd64-unicode\n; CPack install script designed for a nmake build")

    # No administrator prompt: the default install is for the user's own account.
    _menukaart_nsis_edit(nsi [[RequestExecutionLevel admin]] [[RequestExecutionLevel user]])

    # Our functions (scope, links, finish page), after CPack's variables and MUI.
    _menukaart_nsis_edit(nsi [[  !include Sections.nsh]]
        "  !include Sections.nsh\n  !include /CHARSET=UTF8 \"${include_file}\"")

    # Dutch only: with more languages NSIS picks the one of the user's Windows.
    string(REGEX MATCHALL "  !insertmacro MUI_LANGUAGE \"[A-Za-z]+\"[^\n]*\n" languages "${nsi}")
    list(LENGTH languages language_count)
    string(REGEX REPLACE "(  !insertmacro MUI_LANGUAGE \"[A-Za-z]+\"[^\n]*\n)+"
                         "  !insertmacro MUI_LANGUAGE \"Dutch\"\n" dutch "${nsi}")
    string(REGEX MATCHALL "MUI_LANGUAGE " left "${dutch}")
    list(LENGTH left left_count)
    if(language_count LESS 2 OR NOT left_count EQUAL 1)
        message(FATAL_ERROR "CPack's NSIS.template.in: its list of MUI_LANGUAGE lines was not found")
    endif()
    set(nsi "${dutch}")

    # Per user unless /AllUsers asks otherwise (CPack installs for all users
    # whenever the account is an administrator's), into the user's own programs
    # folder (CPack: Documents).
    _menukaart_nsis_edit(nsi "UserInfo::GetAccountType\n  Pop $1\n  StrCmp $1 \"Admin\" 0 +4"
                             "Call AllUsersRequested\n  Pop $1\n  StrCmp $1 \"Admin\" 0 +4")
    # ... and an account that is neither "Admin" nor "Power" stays with its own
    # (CPack's falls through to its all-users default, with a folder in
    # Program Files that such a user cannot write to).
    _menukaart_nsis_edit(nsi [[StrCmp $1 "Power" 0 +4]] [[StrCmp $1 "Power" 0 done]])
    _menukaart_nsis_edit(nsi [[StrCpy $INSTDIR "$DOCUMENTS\@CPACK_PACKAGE_INSTALL_DIRECTORY@"]]
                             [[StrCpy $INSTDIR "$LOCALAPPDATA\Programs\@CPACK_PACKAGE_INSTALL_DIRECTORY@"]])
    # The uninstaller works in the scope it was installed in (CPack: all users
    # whenever an administrator runs it).
    _menukaart_nsis_edit(nsi "UserInfo::GetAccountType\n  Pop $1\n  StrCmp $1 \"Admin\" 0 +3"
                             "Call un.InstalledForAllUsers\n  Pop $1\n  StrCmp $1 \"Admin\" 0 +3")

    # The uninstall link in Dutch.
    _menukaart_nsis_edit(nsi [[\Uninstall.lnk"]] [[\@CPACK_NSIS_DISPLAY_NAME@ verwijderen.lnk"]])

    # Uninstalling leaves no empty vendor key behind (when no other program of
    # the vendor uses it).
    _menukaart_nsis_edit(nsi
        [[DeleteRegKey /ifempty SHCTX "Software\@CPACK_PACKAGE_VENDOR@\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@"]]
        [[DeleteRegKey /ifempty SHCTX "Software\@CPACK_PACKAGE_VENDOR@\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@"
  DeleteRegKey /ifempty SHCTX "Software\@CPACK_PACKAGE_VENDOR@"]])

    # The one line of CPack's install log ("Details") that is not NSIS's own.
    _menukaart_nsis_edit(nsi [[DetailPrint "Set install registry entry: '$1' to '$0'"]]
                             [[DetailPrint "Registergegeven '$1': $0"]])

    file(WRITE ${out_dir}/NSIS.template.in "${nsi}")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${cpack_template})
endfunction()
