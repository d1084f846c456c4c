#pragma once
// The calls of the Daheng Galaxy camera SDK that the Daheng adapter makes, as a flat C layer of
// our own: the layer is loaded by name at run time and its OvGx_* entry points resolved by
// name, so only these declarations bind both sides (the layer over the SDK and the fake the
// tests build). Every call returns 0 on success; a failure leaves its text for OvGx_GetLastError,
// where the SDK's class interface would raise its error.

extern "C" {

enum : int {
    OvGxAccessExclusive = 4, // open a device for this process alone
    OvGxDeviceClassGige = 2, // a GigE Vision camera
};

// One entry of the SDK's device list; the texts are NUL-terminated within their arrays.
struct OvGxDeviceInfo {
    char displayName[256];
    char serialNumber[64];
    int deviceClass;
};

// Called on the SDK's own thread for every captured frame of a stream; `frame` is valid only
// during the call.
typedef void (*OvGxCaptureFn)(void* user, void* frame);

typedef int (*OvGxVoidFn)(void);
// Fills at most `capacity` entries; `count` receives the number of devices found.
typedef int (*OvGxUpdateDeviceListFn)(unsigned int timeoutMs, OvGxDeviceInfo* list, int capacity, int* count);
typedef int (*OvGxOpenDeviceFn)(const char* serialNumber, int accessMode, void** device);
typedef int (*OvGxHandleFn)(void* handle);
typedef int (*OvGxGetUIntFn)(void* handle, unsigned int* value);
typedef int (*OvGxGetInt64Fn)(void* handle, long long* value);
typedef int (*OvGxOpenStreamFn)(void* device, unsigned int index, void** stream);
typedef int (*OvGxCreateConfigFn)(void* device, void** config);
// Features of a device (its remote features) or of a stream, by name.
typedef int (*OvGxSetEnumFn)(void* owner, const char* name, const char* value);
typedef int (*OvGxSetInt64FeatureFn)(void* owner, const char* name, long long value);
typedef int (*OvGxSetFloatFeatureFn)(void* owner, const char* name, double value);
typedef int (*OvGxCommandFn)(void* owner, const char* name);
typedef int (*OvGxIsImplementedFn)(void* owner, const char* name, int* implemented);
typedef int (*OvGxRegisterFn)(void* stream, OvGxCaptureFn callback, void* user);
// Image-processing configuration parameters.
typedef int (*OvGxConfigIntFn)(void* config, int value);
typedef int (*OvGxConfigFloatFn)(void* config, double value);
// Processes a frame with a configuration; `pixels` points into the frame, valid during the capture call.
typedef int (*OvGxImageProcessFn)(void* frame, void* config, const unsigned char** pixels, unsigned int* size);
// Copies the last error's text (at most size - 1 bytes plus a NUL).
typedef void (*OvGxLastErrorFn)(char* text, int size);

} // extern "C"
