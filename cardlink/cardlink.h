#ifndef CARDLINK_H
#define CARDLINK_H
/* Motion-card link library: text commands, IO words and bulk data to a motion card over TCP
 * or a serial port. Every function takes the card's slot number (0-32) first. */

#if defined(CARDLINK_BUILD)
#define CARDLINK_API __attribute__((visibility("default")))
#else
#define CARDLINK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* percent 0 at the start, each whole-percent rise, 100 at the end; bytes: payload of the
 * packet just sent (downloads), else 0. */
typedef void (*mcc_progress_cb)(int percent, int bytes);
/* level 0 information, 2 error. */
typedef void (*mcc_message_cb)(const char* text, int level);

CARDLINK_API int mcc_buffer_close(int slot);
CARDLINK_API int mcc_buffer_getcmdcnt(int slot);
CARDLINK_API int mcc_buffer_open(int slot);
CARDLINK_API int mcc_close(int slot);
CARDLINK_API int mcc_config(int slot, int linkType, int port, const char* ip);
CARDLINK_API int mcc_data_download(int slot, const char* data, int size, mcc_progress_cb progress,
                                   mcc_message_cb message);
CARDLINK_API void mcc_data_free(void* buffer);
CARDLINK_API int mcc_data_upload(int slot, void** buffer, int* size, int mask, mcc_progress_cb progress,
                                 mcc_message_cb message);
CARDLINK_API int mcc_do_cpwm(int slot, double value, int count, const double* first, const double* second,
                             mcc_message_cb message);
CARDLINK_API int mcc_file_download(int slot, const char* path, mcc_progress_cb progress, mcc_message_cb message);
CARDLINK_API int mcc_file_upload(int slot, const char* path, int mask, mcc_progress_cb progress,
                                 mcc_message_cb message);
CARDLINK_API int mcc_get_response(int slot, const char* command, char* reply, int replySize);
CARDLINK_API int mcc_get_version(int slot, char* reply, int replySize);
CARDLINK_API int mcc_gm_load_corfile(int slot, const char* path, int table, mcc_progress_cb progress,
                                     mcc_message_cb message);
CARDLINK_API int mcc_gpin_read(int slot, int word, short* value);
CARDLINK_API int mcc_gpout_read(int slot, int word, short* value);
CARDLINK_API int mcc_gpout_write(int slot, int word, int value);
CARDLINK_API int mcc_h24exin_read(int slot, int word, int* value);
CARDLINK_API int mcc_h24exout_read(int slot, int word, int* value);
CARDLINK_API int mcc_h24exout_write(int slot, int word, int value);
CARDLINK_API int mcc_l32exin_read(int slot, int word, int* value);
CARDLINK_API int mcc_l32exout_read(int slot, int word, int* value);
CARDLINK_API int mcc_l32exout_write(int slot, int word, int value);
CARDLINK_API int mcc_open(int slot);
CARDLINK_API int mcc_send_line(int slot, const char* line);

#ifdef __cplusplus
}
#endif

#endif
