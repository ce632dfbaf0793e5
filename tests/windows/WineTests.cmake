# The cross-built tests run under Wine, offscreen, in the build's Wine prefix,
# with the Windows Qt's DLLs and plugins and the MinGW runtime found where
# they lie. Tests that run Linux programs (dialog programs, PDF readers, the
# desktop-file validators), need an X window of Linux, or remove the working
# directory (which Windows refuses) stay on Linux.
set(MENUKAART_LINUX_ONLY_TESTS tst_choosepicture tst_pdf tst_realwindow tst_cardpage tst_input
    tst_savenote)

find_program(MENUKAART_WINE wine REQUIRED)
set(MENUKAART_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
string(REPLACE ";" ":" dll_dirs "${MENUKAART_WINDOWS_DLL_DIRS}")
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh ${dll_dirs})

set(MENUKAART_TEST_ENV
    QT_QPA_PLATFORM=offscreen
    QT_PLUGIN_PATH=Z:${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}
    WINEPREFIX=${MENUKAART_WINEPREFIX}
    WINEDEBUG=-all
)

# Every test of this folder uses the Wine prefix that windows/ makes, one at a time.
function(menukaart_tests_use_wine)
    get_property(tests DIRECTORY PROPERTY TESTS)
    if(tests)
        set_tests_properties(${tests} PROPERTIES FIXTURES_REQUIRED wine_prefix RESOURCE_LOCK wine)
    endif()
endfunction()
cmake_language(DEFER CALL menukaart_tests_use_wine)
