#pragma once

#include <cups/cups.h>

// libcups, loaded at the first print rather than with the program: it brings
// its TLS and Kerberos libraries along, whose loading and relocation a start
// that never prints would pay for (about 3 MB resident). The functions the
// print job uses, with the library's own signatures.
struct CupsLibrary
{
    decltype(&::cupsServer) server;
    decltype(&::ippPort) port;
    decltype(&::cupsEncryption) encryption;
    decltype(&::httpConnect2) connect;
    decltype(&::httpClose) close;
    decltype(&::cupsLastError) lastError;
    decltype(&::cupsLastErrorString) lastErrorString;
    decltype(&::ippErrorString) errorString;
    decltype(&::cupsGetNamedDest) namedDestination;
    decltype(&::cupsFreeDests) freeDestinations;
    decltype(&::cupsAddOption) addOption;
    decltype(&::cupsFreeOptions) freeOptions;
    decltype(&::cupsCreateJob) createJob;
    decltype(&::cupsCancelJob2) cancelJob;
    decltype(&::cupsStartDocument) startDocument;
    decltype(&::cupsWriteRequestData) writeRequestData;
    decltype(&::cupsFinishDocument) finishDocument;

    // Loaded once, on first use (from any thread); null when libcups.so.2 or
    // one of the functions cannot be found.
    static const CupsLibrary *get();
};
