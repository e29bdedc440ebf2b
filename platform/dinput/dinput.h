// DirectInput 7 / 8 and the multimedia joystick functions, as the library uses
// them: keyboard, mouse and up to 16 joypads with force feedback. Devices are
// the stand-in's virtual ones, fed by the host (real keys and pads) or by tests.
#pragma once

#include "platform/com/com.h"

// Values for the version argument of Initialize: 0x0700 for DirectInput 7, 0x0800 for DirectInput
// 8.
#define DIRECTINPUT_VERSION_7 0x0700
#define DIRECTINPUT_VERSION_8 0x0800

// Class ids go to CoCreateInstance and interface ids to QueryInterface; the device GUIDs go to
// CreateDevice and the effect GUIDs to CreateEffect.
extern const CLSID CLSID_DirectInput;
extern const CLSID CLSID_DirectInput8;
extern const IID IID_IDirectInput7A;
extern const IID IID_IDirectInput8A;
extern const GUID GUID_SysMouse;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_ConstantForce;
extern const GUID GUID_Square;

#define DI_OK S_OK
// Each error code has its top bit set, so FAILED() holds for it.
#define DIERR_INPUTLOST ((HRESULT)0x8007001Eu)
#define DIERR_NOTACQUIRED ((HRESULT)0x8007000Cu)
// These reuse COM's class-not-registered and invalid-argument codes, so either name compares
// equal.
#define DIERR_DEVICENOTREG REGDB_E_CLASSNOTREG
#define DIERR_INVALIDPARAM E_INVALIDARG

// Enumeration
#define DI8DEVCLASS_GAMECTRL 4
// Both this and DI8DEVCLASS_GAMECTRL are 4, so EnumDevices gets the same devType for game
// controllers whichever version's name is used.
#define DIDEVTYPE_JOYSTICK 4
#define DIEDFL_ATTACHEDONLY 0x00000001u
// Returned by the enumeration callback: DIENUM_STOP ends the enumeration and DIENUM_CONTINUE asks
// for the next device.
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

// Filled for each enumerated device; guidInstance is what CreateDevice takes for that device, and
// both names are fixed narrow character arrays.
struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    CHAR tszInstanceName[MAX_PATH];
    CHAR tszProductName[MAX_PATH];
};
// context is the value given to EnumDevices, handed back unchanged.
typedef BOOL (*LPDIENUMDEVICESCALLBACKA)(const DIDEVICEINSTANCEA *instance, LPVOID context);

// Cooperative levels
#define DISCL_EXCLUSIVE 0x00000001u
// A cooperative level combines one of exclusive or nonexclusive with one of foreground or
// background.
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DISCL_BACKGROUND 0x00000008u

// Data formats: the stand-in tells them apart by identity.
struct DIDATAFORMAT {
    // Only two sizes are held; since formats are recognized by address, SetDataFormat must get one
    // of the three constants below, not a copy.
    DWORD dwSize;
    DWORD dwDataSize;
};
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIJoystick;

// Properties
struct DIPROPHEADER {
    // dwSize is the size of the whole property record and dwHeaderSize that of this header. dwHow
    // chooses what dwObj means: DIPH_DEVICE with 0 for the whole device, or DIPH_BYOFFSET with a
    // DIJOFS_ offset for one axis.
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
// Carries DIPROP_BUFFERSIZE and DIPROP_DEADZONE; the header comes first so SetProperty can take
// &diph.
struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};
// Carries DIPROP_RANGE: the axis reports values from lMin to lMax.
struct DIPROPRANGE {
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};
#define DIPH_DEVICE 0
#define DIPH_BYOFFSET 1
// Property ids are small integers passed as pointers on the platform.
#define DIPROP_BUFFERSIZE ((const GUID *)(uintptr_t)1)
// These pointers hold small integers, not addresses: compare them with the macros and never
// dereference them.
#define DIPROP_RANGE ((const GUID *)(uintptr_t)4)
#define DIPROP_DEADZONE ((const GUID *)(uintptr_t)5)

// With a 4-byte LONG, the six axes sit at the DIJOFS_ offsets 0 to 20, and the record is 80 bytes
// (24 for axes, 8 for sliders, 16 for POVs, 32 for buttons), the size to pass to GetDeviceState
// with c_dfDIJoystick.
struct DIJOYSTATE {
    LONG lX, lY, lZ;
    LONG lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    // A button is down when its byte has the high bit 0x80 set.
    BYTE rgbButtons[32];
};
#define DIJOFS_X 0
#define DIJOFS_Y 4
#define DIJOFS_Z 8
#define DIJOFS_RX 12
#define DIJOFS_RY 16
#define DIJOFS_RZ 20

// lX and lY are movement along the axes and lZ the wheel; a button's byte has 0x80 set while it is
// down.
struct DIMOUSESTATE {
    LONG lX, lY, lZ;
    BYTE rgbButtons[4];
};

// The caller sets dwSize before GetCapabilities; dwFlags takes the DIDC_ bits below.
struct DIDEVCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
};
#define DIDC_ATTACHED 0x00000001u
#define DIDC_FORCEFEEDBACK 0x00000100u

// Force feedback
struct DICONSTANTFORCE {
    // Ranges from -DI_FFNOMINALMAX to +DI_FFNOMINALMAX.
    LONG lMagnitude;
};
// Parameters of a GUID_Square effect: phase in hundredths of a degree, period in microseconds.
struct DIPERIODIC {
    DWORD dwMagnitude;
    LONG lOffset;
    DWORD dwPhase;
    DWORD dwPeriod;
};
// dwDuration is in microseconds or INFINITE_DURATION, dwGain runs up to DI_FFNOMINALMAX, and
// dwTriggerButton is DIEB_NOTRIGGER for none. rgdwAxes and rglDirection each hold cAxes entries,
// read as DIJOFS_ offsets and Cartesian components under the matching dwFlags bits.
struct DIEFFECT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDuration;
    DWORD dwSamplePeriod;
    DWORD dwGain;
    DWORD dwTriggerButton;
    DWORD dwTriggerRepeatInterval;
    DWORD cAxes;
    DWORD *rgdwAxes;
    LONG *rglDirection;
    void *lpEnvelope;
    // cbTypeSpecificParams is the byte size of the record at lpvTypeSpecificParams: a
    // DICONSTANTFORCE for GUID_ConstantForce, a DIPERIODIC for GUID_Square.
    DWORD cbTypeSpecificParams;
    LPVOID lpvTypeSpecificParams;
    DWORD dwStartDelay;
};
#define DIEFF_CARTESIAN 0x00000010u
#define DIEFF_OBJECTOFFSETS 0x00000002u
#define DI_FFNOMINALMAX 10000
#define INFINITE_DURATION 0xFFFFFFFFu
#define DIEB_NOTRIGGER 0xFFFFFFFFu

struct IDirectInputEffect : IUnknown {
    virtual HRESULT Start(DWORD iterations, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT SetParameters(const DIEFFECT *effect, DWORD flags) = 0;
};

// One device interface serves both versions (the library uses the common part).
struct IDirectInputDevice8A : IUnknown {
    // The usual order is SetDataFormat and SetCooperativeLevel, then Acquire, then Poll and
    // GetDeviceState; reading an unacquired device fails with DIERR_NOTACQUIRED or
    // DIERR_INPUTLOST.
    virtual HRESULT GetCapabilities(DIDEVCAPS *caps) = 0;
    virtual HRESULT SetDataFormat(const DIDATAFORMAT *format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT SetProperty(const GUID *property, const DIPROPHEADER *header) = 0;
    virtual HRESULT SetEventNotification(HANDLE event) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // size must match the data format set: sizeof(DIJOYSTATE), sizeof(DIMOUSESTATE), or 256 bytes
    // for the keyboard.
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
    virtual HRESULT Poll() = 0;
    virtual HRESULT CreateEffect(REFGUID kind, const DIEFFECT *effect, IDirectInputEffect **out, LPUNKNOWN outer) = 0;
};
// Version 7 callers get this same interface, so both versions share one vtable.
typedef IDirectInputDevice8A IDirectInputDevice7A;

struct IDirectInput8A : IUnknown {
    virtual HRESULT Initialize(HINSTANCE instance, DWORD version) = 0;
    // guid is GUID_SysMouse, GUID_SysKeyboard, or a guidInstance from EnumDevices.
    virtual HRESULT CreateDevice(REFGUID guid, IDirectInputDevice8A **out, LPUNKNOWN outer) = 0;
    // With DIEDFL_ATTACHEDONLY only connected devices are reported; callback runs once per device
    // until it returns DIENUM_STOP.
    virtual HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID context, DWORD flags) = 0;
};
typedef IDirectInput8A IDirectInput7A;

// Registers the DirectInput classes with the COM stand-in.
void PlatformRegisterDirectInput();

// ---- USER32 keyboard state and the WINMM joystick functions ------------------------

#define VK_SHIFT 0x10
#define VK_RSHIFT 0xA1
// Fills 256 bytes indexed by virtual key, with 0x80 for a key held down.
BOOL GetKeyboardState(BYTE *keys256);
// The result has its high bit 0x8000 set while the key is down.
SHORT GetAsyncKeyState(int vk);

// Results of the joy functions; JOYERR_NOERROR is 0.
#define JOYERR_NOERROR 0u
#define JOYERR_UNPLUGGED 167u
#define JOYERR_PARMS 165u
// Bits of JOYCAPSA::wCaps for a Z axis and an R axis.
#define JOYCAPS_HASZ 0x0001u
#define JOYCAPS_HASR 0x0002u
#define JOY_RETURNALL 0x000000FFu

struct JOYCAPSA {
    WORD wMid, wPid;
    CHAR szPname[32];
    UINT wXmin, wXmax, wYmin, wYmax, wZmin, wZmax;
    UINT wNumButtons;
    UINT wPeriodMin, wPeriodMax;
    UINT wRmin, wRmax, wUmin, wUmax, wVmin, wVmax;
    UINT wCaps;
    UINT wMaxAxes, wNumAxes, wMaxButtons;
};
// Positions run from 0 to 65535, and bit n of dwButtons is button n.
struct JOYINFOEX {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwXpos, dwYpos, dwZpos, dwRpos, dwUpos, dwVpos;
    DWORD dwButtons;
    DWORD dwButtonNumber;
    DWORD dwPOV;
    DWORD dwReserved1, dwReserved2;
};
// size is the caller's sizeof(JOYCAPSA); ids count from 0.
UINT joyGetDevCapsA(UINT_PTR id, JOYCAPSA *caps, UINT size);
UINT joyGetPosEx(UINT id, JOYINFOEX *info);
