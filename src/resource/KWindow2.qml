import QtQuick 2.15
import QtQuick.Window 2.15

// Dialog in its own top-level window: openWindow shows it, closeWindow or a right click closes it.
Window {
    id: root

    property int fontPixelSize: 12
    signal closeWindow()
    signal openWindow()

    flags: Qt.Dialog
    visible: false
    x: (id_mainWindow.width - width) / 2
    y: (id_mainWindow.height - height) / 2
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: "#F0F0F0"

    onOpenWindow: {
        show()
        requestActivate()
    }
    onCloseWindow: close()

    MouseArea {
        property point pressPoint: Qt.point(0, 0)

        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
        onClicked: {
            if (mouse.button === Qt.RightButton)
                root.closeWindow()
        }
        onPositionChanged: {
            var dx = mouse.x - pressPoint.x
            var dy = mouse.y - pressPoint.y
            root.x += dx
            var screenTop = root.Screen.virtualY
            var screenBottom = screenTop + root.Screen.height
            // Keep the title bar reachable: no further down near the bottom, no further up past the top.
            if (dy > 0 && screenBottom - root.y < 100)
                return
            if (dy < 0 && root.y < screenTop)
                return
            root.y += dy
        }
    }
}
