#pragma once

// What the end-to-end tests need from the X server the programs run on (Xvfb): find the main
// window, ask whether it is mapped, close it the way a window manager's close does, look at
// what it shows and click into it as a person would (XTest: real input, not sent events).

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdlib>
#include <cstring>

namespace tamiro::test {

class X11 {
public:
    X11() { m_connection = xcb_connect(nullptr, nullptr); }
    ~X11()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    X11(const X11 &) = delete;
    X11 &operator=(const X11 &) = delete;

    bool isValid() const { return m_connection && !xcb_connection_has_error(m_connection); }

    // The top-level window titled `title` (0 when there is none).
    // The first top-level window with this title. Qt titles helper windows (menus, the tray's)
    // with the application name too, so callers usually want only the mapped ones.
    xcb_window_t findWindow(const QString &title, bool viewableOnly = true)
    {
        const QByteArray wanted = title.toUtf8();
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr);
        if (!tree)
            return 0;
        xcb_window_t found = 0;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        const xcb_atom_t netWmName = atom("_NET_WM_NAME");
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        for (int i = 0; i < count && !found; ++i) {
            if (property(children[i], netWmName, utf8) == wanted &&
                (!viewableOnly || isViewable(children[i])))
                found = children[i];
        }
        std::free(tree);
        return found;
    }

    bool isViewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        if (!attributes)
            return false;
        const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    // The close request of a window manager's close button (or Alt+F4).
    void requestClose(xcb_window_t window)
    {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, false, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }

    // Where the window is on the screen (root coordinates).
    QRect geometry(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (!geometry)
            return {};
        const QSize size(geometry->width, geometry->height);
        std::free(geometry);
        xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, root(), 0, 0), nullptr);
        if (!origin)
            return {};
        const QRect rect(QPoint(origin->dst_x, origin->dst_y), size);
        std::free(origin);
        return rect;
    }

    // What the screen shows inside the window (Xvfb draws no decorations, so that is the
    // window's own content). Null when it cannot be read.
    QImage grab(xcb_window_t window)
    {
        const QRect rect = geometry(window);
        if (rect.isEmpty())
            return {};
        xcb_get_image_reply_t *image = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root(), int16_t(rect.x()),
                          int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
            nullptr);
        if (!image)
            return {};
        QImage result;
        const int length = xcb_get_image_data_length(image);
        // 24-bit screens come as 32 bits per pixel, BGRX in memory: Qt's RGB32.
        if (image->depth == 24 && length == rect.width() * rect.height() * 4) {
            result = QImage(xcb_get_image_data(image), rect.width(), rect.height(),
                            rect.width() * 4, QImage::Format_RGB32)
                         .copy();
        }
        std::free(image);
        return result;
    }

    // A left click at `point` inside the window, through the XTest extension.
    void click(xcb_window_t window, QPoint point)
    {
        const QPoint at = geometry(window).topLeft() + point;
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(),
                            int16_t(at.x()), int16_t(at.y()), 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        sync();
    }

    // Types `text` as key presses on the focused window: characters the keyboard gives without
    // a modifier (lower-case letters, digits, space, some punctuation).
    void type(const QString &text)
    {
        for (const QChar c : text)
            key(c.unicode());
    }

    // Presses and releases the key that gives `keysym` without a modifier (0xff0d: Return).
    // False when the keyboard has none.
    bool key(uint32_t keysym)
    {
        const xcb_keycode_t code = keycodeFor(keysym);
        if (!code)
            return false;
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        sync();
        return true;
    }

    // Resizes the window as a window manager would (Xvfb runs none, so the request is final).
    void resize(xcb_window_t window, QSize size)
    {
        const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
        xcb_configure_window(m_connection, window,
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        sync();
    }

    // WM_CLASS: the instance and the class name, which desktops match a launcher entry's
    // StartupWMClass against.
    QList<QByteArray> windowClass(xcb_window_t window)
    {
        QByteArray value = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        if (value.endsWith('\0'))
            value.chop(1);
        return value.split('\0');
    }

    // Waits until the server has handled everything sent so far.
    void sync()
    {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_window_t root() const
    {
        return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }

    xcb_keycode_t keycodeFor(uint32_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
            m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr);
        if (!mapping)
            return 0;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int perKey = mapping->keysyms_per_keycode;
        xcb_keycode_t found = 0;
        // The first column of each key is what it gives unshifted.
        for (int i = 0; i < count && !found; ++i) {
            if (keysyms[i * perKey] == keysym)
                found = xcb_keycode_t(setup->min_keycode + i);
        }
        std::free(mapping);
        return found;
    }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
            nullptr);
        if (!reply)
            return XCB_ATOM_NONE;
        const xcb_atom_t result = reply->atom;
        std::free(reply);
        return result;
    }

    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 1024), nullptr);
        if (!reply)
            return {};
        const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    xcb_connection_t *m_connection = nullptr;
};

} // namespace tamiro::test
