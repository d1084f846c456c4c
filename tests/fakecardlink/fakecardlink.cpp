// Every export of the card link library but mcc_l32exout_write; each call fails.
#include "cardlink/cardlink.h"

extern "C" {
// None of these functions keeps state or reads its arguments, so no order of calls matters and the
// result of -1 is all a caller gets.
int mcc_buffer_close(int) { return -1; }
int mcc_buffer_getcmdcnt(int) { return -1; }
int mcc_buffer_open(int) { return -1; }
int mcc_close(int) { return -1; }
int mcc_config(int, int, int, const char*) { return -1; }
// The progress and message callbacks are not invoked here, nor in the other transfers below.
int mcc_data_download(int, const char*, int, mcc_progress_cb, mcc_message_cb) { return -1; }
void mcc_data_free(void*) {}
// The data pointer and length stay as the caller set them, so there is no buffer for mcc_data_free
// to release and it can be empty.
int mcc_data_upload(int, void**, int*, int, mcc_progress_cb, mcc_message_cb) { return -1; }
int mcc_do_cpwm(int, double, int, const double*, const double*, mcc_message_cb) { return -1; }
int mcc_file_download(int, const char*, mcc_progress_cb, mcc_message_cb) { return -1; }
int mcc_file_upload(int, const char*, int, mcc_progress_cb, mcc_message_cb) { return -1; }
int mcc_get_response(int, const char*, char*, int) { return -1; }
int mcc_get_version(int, char*, int) { return -1; }
int mcc_gm_load_corfile(int, const char*, int, mcc_progress_cb, mcc_message_cb) { return -1; }
// The read functions leave the caller's value untouched; only the result tells of the failure.
int mcc_gpin_read(int, int, short*) { return -1; }
int mcc_gpout_read(int, int, short*) { return -1; }
int mcc_gpout_write(int, int, int) { return -1; }
int mcc_h24exin_read(int, int, int*) { return -1; }
int mcc_h24exout_read(int, int, int*) { return -1; }
int mcc_h24exout_write(int, int, int) { return -1; }
int mcc_l32exin_read(int, int, int*) { return -1; }
int mcc_l32exout_read(int, int, int*) { return -1; }
int mcc_open(int) { return -1; }
int mcc_send_line(int, const char*) { return -1; }
}
