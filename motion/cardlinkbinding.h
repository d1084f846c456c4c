#pragma once
// The program's binding of libcardlink.so: the library is loaded at run time, from the
// application directory, then the executable's directory, then the dynamic loader's library
// path, and its exports are resolved into one process-wide table.

#include "cardlink/cardlink.h"

#include <QString>

// Entries in the order they are resolved; all null while the library is not bound.
struct CardLinkApi {
    decltype(&::mcc_config) mcc_config = nullptr;
    decltype(&::mcc_open) mcc_open = nullptr;
    decltype(&::mcc_close) mcc_close = nullptr;
    decltype(&::mcc_get_response) mcc_get_response = nullptr;
    decltype(&::mcc_send_line) mcc_send_line = nullptr;
    decltype(&::mcc_data_download) mcc_data_download = nullptr;
    decltype(&::mcc_data_upload) mcc_data_upload = nullptr;
    decltype(&::mcc_get_version) mcc_get_version = nullptr;
    decltype(&::mcc_buffer_open) mcc_buffer_open = nullptr;
    decltype(&::mcc_buffer_close) mcc_buffer_close = nullptr;
    decltype(&::mcc_buffer_getcmdcnt) mcc_buffer_getcmdcnt = nullptr;
    decltype(&::mcc_gpin_read) mcc_gpin_read = nullptr;
    decltype(&::mcc_gpout_read) mcc_gpout_read = nullptr;
    decltype(&::mcc_gpout_write) mcc_gpout_write = nullptr;
    decltype(&::mcc_l32exin_read) mcc_l32exin_read = nullptr;
    decltype(&::mcc_l32exout_read) mcc_l32exout_read = nullptr;
    decltype(&::mcc_l32exout_write) mcc_l32exout_write = nullptr;
    decltype(&::mcc_h24exin_read) mcc_h24exin_read = nullptr;
    decltype(&::mcc_h24exout_read) mcc_h24exout_read = nullptr;
    decltype(&::mcc_h24exout_write) mcc_h24exout_write = nullptr;
    decltype(&::mcc_file_download) mcc_file_download = nullptr;
    decltype(&::mcc_file_upload) mcc_file_upload = nullptr;
    decltype(&::mcc_do_cpwm) mcc_do_cpwm = nullptr;
    decltype(&::mcc_gm_load_corfile) mcc_gm_load_corfile = nullptr;
    // Hands back the blocks that mcc_data_upload allocated inside the library.
    decltype(&::mcc_data_free) mcc_data_free = nullptr;

    // The process-wide table. Written only while binding or releasing, under the binding's
    // lock; callers on several threads go through CardLinkCall instead.
    static CardLinkApi& ins();
    static constexpr int kEntries = 25;
    // True once every entry is set.
    bool bound() const;
};

namespace cardlinkdetail {
// Holds the binding's lock shared for the lifetime of the object.
struct BindingHold {
    BindingHold();
    ~BindingHold();
    BindingHold(const BindingHold&) = delete;
    BindingHold& operator=(const BindingHold&) = delete;
};
} // namespace cardlinkdetail

// The table for the length of one call into the library: while it lives the library is not
// released (an unload waits for it, a reader never calls into a released library). Take it
// after loading and let it go before a load or an unload on the same thread.
struct CardLinkCall : private cardlinkdetail::BindingHold, public CardLinkApi {
    CardLinkCall();
};

// 0 bound now, -2 bound already (callers treat it as success), -1 failure. A missing
// library is told once through the prompt service; a library without one of the exports
// is released again and leaves the table empty, so the next call starts afresh.
// The box names the file that failed to load, or the folders looked in.
int loadCardLinkLibrary();
// Start-up binds before the language is loaded: while held, a failure returns -1 at once and
// its box waits for the release, which shows it (once) in the language installed by then.
void holdCardLinkNotice();
void releaseCardLinkNotice();
// Test seam: the file name looked for (a missing one shows the failure path).
void setCardLinkLibraryName(const QString& name);
// Releases the library when it is loaded and empties the table.
void unloadCardLinkLibrary();
// How long the library waits for one reply (RecvTimeoutMs of section Net in "cardlink.ini",
// the file it reads in the application directory; 5000 when it is missing or not positive).
int cardLinkReceiveTimeoutMs();
