import QtQuick 2.15
import QtQuick.Controls 2.15

// Push button with the uniform size and the faded look when disabled. It is at least 80 × 25
// and grows with a longer text (other languages), so its text is never cut off.
Button {
    id: control

    // Callers may set it; it is kept only so their bindings resolve.
    property string boderColor: "#00000000"

    implicitWidth: Math.max(80, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 25
    opacity: enabled ? 1 : 0.7
}
