#include "mouse-devices.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XI2.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace tcc::mouse {

namespace {


Display* x_display(GdkDisplay* display)
{
    // On another backend, such as Wayland, there is no Xlib display to hand out, so callers must
    // expect null.
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return nullptr;
    return GDK_DISPLAY_XDISPLAY(display);
}

// Lets a unique_ptr own property data allocated by Xlib, so that early returns and loop continues
// release it too.
struct XFreeDeleter {
    void operator()(void* p) const
    {
        if (p)
            XFree(p);
    }
};
using XData = std::unique_ptr<unsigned char, XFreeDeleter>;

// One value of a property item read through the version 1 interface, which
// hands out 32-bit items as longs.
long item_value(const unsigned char* data, int format, unsigned long index)
{
    // With 8-byte longs, item 1 of format 32 starts at byte 8, not at byte 4. Bytes are read
    // unsigned and shorts signed: 0xFF gives 255, 0xFFFF gives -1.
    switch (format) {
    case 8: return data[index];
    case 16: return reinterpret_cast<const short*>(data)[index];
    case 32: return reinterpret_cast<const long*>(data)[index];
    default: return 0;
    }
}

// Reads an integer property of an open device; nothing when the device does
// not have it (or the read fails).
std::optional<std::vector<long>> read_int_property(GdkDisplay* gdisplay, Display* dpy,
                                                   XDevice* device, Atom property, long length)
{
    Atom type = None;
    int format = 0;
    unsigned long nitems = 0, after = 0;
    unsigned char* raw = nullptr;
    gdk_x11_display_error_trap_push(gdisplay);
    // The length counts 32-bit units, not items: 2 allows up to eight 8-bit items, which is how
    // touchpad_limits() can get to see a fourth capability.
    int status = XGetDeviceProperty(dpy, device, property, 0, length, False, XA_INTEGER, &type,
                                    &format, &nitems, &after, &raw);
    int error = gdk_x11_display_error_trap_pop(gdisplay);
    XData data(raw);
    if (error || status != Success || type == None)
        return std::nullopt;
    std::vector<long> values;
    // A property of another type yields an empty vector rather than nullopt, so the caller still
    // sees it as present.
    if (type == XA_INTEGER && data)
        for (unsigned long i = 0; i < nitems; i++)
            values.push_back(item_value(data.get(), format, i));
    return values;
}

}  // namespace

std::optional<PointerControl> read_pointer_control(GdkDisplay* display)
{
    Display* dpy = x_display(display);
    if (!dpy)
        return std::nullopt;
    PointerControl control;
    XGetPointerControl(dpy, &control.accel_numerator, &control.accel_denominator,
                       &control.threshold);
    return control;
}

InputDeviceList read_input_devices(GdkDisplay* display)
{
    InputDeviceList result;
    Display* dpy = x_display(display);
    if (!dpy)
        return result;

    // The result can be null or the NoSuchExtension marker, which is no real address: it must be
    // neither dereferenced nor freed.
    XExtensionVersion* version = XGetExtensionVersion(dpy, INAME);
    // Version 1.5 gives 1005 and passes, 1.4 gives 1004 and does not.
    bool usable = version && version != reinterpret_cast<XExtensionVersion*>(NoSuchExtension) &&
                  version->present &&
                  version->major_version * 1000 + version->minor_version > 1004;
    if (version && version != reinterpret_cast<XExtensionVersion*>(NoSuchExtension))
        XFree(version);
    if (!usable)
        return result;

    // True means the atom is looked up but not created. None tells that nobody has used the name
    // on this server, so no device can have the property.
    Atom off = XInternAtom(dpy, "Synaptics Off", True);
    Atom caps = XInternAtom(dpy, "Synaptics Capabilities", True);

    int count = 0;
    XDeviceInfo* infos = XListInputDevices(dpy, &count);
    for (int i = 0; i < count; i++) {
        InputDevice device;
        device.id = infos[i].id;
        device.name = infos[i].name ? infos[i].name : "";
        device.use = infos[i].use;
        // Without either atom there is nothing to read, so no device is opened and opens keeps its
        // default of true.
        if (device.use == kExtensionPointer && (off != None || caps != None)) {
            gdk_x11_display_error_trap_push(display);
            XDevice* opened = XOpenDevice(dpy, infos[i].id);
            // Popping the trap waits for the server, so an error from the open request is known
            // here. The device stays in the list, marked as not opening.
            if (gdk_x11_display_error_trap_pop(display) || !opened) {
                device.opens = false;
            } else {
                // An empty value is stored as 0: find_touchpad() asks only whether the property is
                // there, not what it holds.
                if (off != None)
                    if (auto v = read_int_property(display, dpy, opened, off, 1))
                        device.synaptics_off = v->empty() ? 0 : v->front();
                if (caps != None)
                    device.capabilities = read_int_property(display, dpy, opened, caps, 2);
                // The device may have gone since it was opened; a failed close changes nothing in
                // the result.
                gdk_x11_display_error_trap_push(display);
                XCloseDevice(dpy, opened);
                gdk_x11_display_error_trap_pop_ignored(display);
            }
        }
        result.push_back(std::move(device));
    }
    if (infos)
        XFreeDeviceList(infos);
    return result;
}

InputDeviceList page_input_devices(GdkDisplay* display)
{
    // Only a test build defines the replacement list; the program has none.
    if (replaced_input_devices)
        if (std::optional<InputDeviceList> devices = replaced_input_devices())
            return *devices;
    return read_input_devices(display);
}

int push_pointer_speed(GdkDisplay* display, double acceleration)
{
    Display* dpy = x_display(display);
    if (!dpy)
        return 0;
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(dpy, INAME, &opcode, &event, &error)) {
        g_warning("Could not set the pointer speed: the X server has no input extension");
        return 0;
    }
    // None here means that no device can have the property, so the push ends without listing
    // devices.
    Atom property = XInternAtom(dpy, "libinput Accel Speed", True);
    Atom float_atom = XInternAtom(dpy, "FLOAT", True);
    char speed_text[G_ASCII_DTOSTR_BUF_SIZE];
    float speed = float(libinput_speed(acceleration));
    // This text is only for the log, with a decimal point in any locale; the devices get the float
    // itself.
    g_ascii_formatd(speed_text, sizeof speed_text, "%.6f", speed);
    if (property == None || float_atom == None) {
        g_debug("No input device takes libinput Accel Speed; pointer speed %s not pushed",
                speed_text);
        return 0;
    }

    int count = 0, set = 0;
    gdk_x11_display_error_trap_push(display);
    XIDeviceInfo* infos = XIQueryDevice(dpy, XIAllDevices, &count);
    if (int err = gdk_x11_display_error_trap_pop(display)) {
        g_warning("Could not list the pointer devices (X error %d)", err);
        if (infos)
            XIFreeDeviceInfo(infos);
        return 0;
    }
    for (int i = 0; i < count; i++) {
        const XIDeviceInfo& info = infos[i];
        // Master pointers, keyboards, floating and disabled devices are passed over, as are names
        // that is_speed_target() rejects.
        if (info.use != XISlavePointer || !info.enabled || !info.name ||
            !is_speed_target(info.name))
            continue;
        Atom type = None;
        int format = 0;
        unsigned long nitems = 0, after = 0;
        unsigned char* raw = nullptr;
        gdk_x11_display_error_trap_push(display);
        // The present value is not used. The read shows whether the device has the property and in
        // which type and format, before anything is written.
        int status = XIGetProperty(dpy, info.deviceid, property, 0, 1, False, AnyPropertyType,
                                   &type, &format, &nitems, &after, &raw);
        int err = gdk_x11_display_error_trap_pop(display);
        XData data(raw);
        if (err || status != Success) {
            g_warning("Could not read the pointer speed of %s (X error %d)", info.name, err);
            continue;
        }
        if (type == None) {
            g_debug("%s has no libinput Accel Speed", info.name);
            continue;
        }
        if (type != float_atom || format != 32 || nitems != 1) {
            g_warning("Could not set the pointer speed of %s: its libinput Accel Speed is not "
                      "one 32-bit float", info.name);
            continue;
        }
        // Items of format 32 travel as 32-bit values in this interface.
        uint32_t item;
        // The bits of the float are sent, not a converted number: 1.0 travels as 0x3F800000.
        // Copying with memcpy keeps within the aliasing rules.
        static_assert(sizeof item == sizeof speed);
        std::memcpy(&item, &speed, sizeof item);
        gdk_x11_display_error_trap_push(display);
        XIChangeProperty(dpy, info.deviceid, property, float_atom, 32, PropModeReplace,
                         reinterpret_cast<unsigned char*>(&item), 1);
        // The change request has no reply. Syncing inside the trap makes its error arrive here,
        // where it can be matched to this device.
        XSync(dpy, False);
        err = gdk_x11_display_error_trap_pop(display);
        // A failure leaves this device out of the count, and the loop goes on with the others.
        if (err) {
            g_warning("Could not set the pointer speed of %s to %s (X error %d)", info.name,
                      speed_text, err);
            continue;
        }
        g_debug("Pointer speed of %s set to %s", info.name, speed_text);
        set++;
    }
    if (infos)
        XIFreeDeviceInfo(infos);
    return set;
}

}  // namespace tcc::mouse
