#pragma once
// The test-only entries of the fake "libMVCameraControl.so" (tests/fakemvs). Tests resolve
// them by name from the same library the camera adapter loads.

extern "C" {

// Fills `buffer` (`size` bytes) with the next frame of camera `device` (enumeration order).
typedef void (*FakeMvFrameSource)(void* context, int device, unsigned char* buffer, unsigned int size);

// Forgets the devices, handles, scripts, frame source and call log.
typedef void (*FakeMvResetFn)(void);
// Adds a camera to the device list (transport layer 1 GigE, 4 USB3); returns its number.
typedef int (*FakeMvAddDeviceFn)(unsigned int layer, const char* model, const char* serial, const char* userName);
// Queues grab results for a camera: 0 delivers a frame, any other value is returned as the
// error (the buffer is then half written). After the queue a grab succeeds.
typedef void (*FakeMvScriptGrabsFn)(int device, const int* results, int count);
typedef void (*FakeMvSetFrameSourceFn)(FakeMvFrameSource source, void* context);
// The call log, one line per call: "<device> <call> <arguments>" ("-" for no device).
// Copies at most size - 1 bytes plus a NUL; returns the whole log's length.
typedef int (*FakeMvCallLogFn)(char* out, int size);
typedef int (*FakeMvOpenHandlesFn)(void);

} // extern "C"
