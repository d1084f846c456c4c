import QtQuick 2.15
import QtQuick.Controls 2.15

// Push button with the uniform size and the faded look when disabled.
Button {
    id: control

    // Callers may set it; it is kept only so their bindings resolve.
    property string boderColor: "#00000000"

    implicitWidth: 80
    implicitHeight: 25
    opacity: enabled ? 1 : 0.7
}
