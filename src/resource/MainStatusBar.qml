import QtQuick 2.15
import QtQuick.Controls 2.15

// Processing time and count, cursor position and axis positions along the bottom edge.
Rectangle {
    id: root

    height: 30
    color: "transparent"

    property string markingTime: "00:00:00.000"

    function axisText() {
        var t = ""
        if (systemParameter.pntType !== 0 && systemParameter.pntType !== 1)
            return t
        var xs = userCardManager.xPos
        var ys = userCardManager.yPos
        for (var i = 0; i < userCardManager.xAxisNum && i < xs.length; ++i)
            t += "|X" + (i + 1) + ":" + xs[i]
        for (var j = 0; j < userCardManager.yAxisNum && j < ys.length; ++j)
            t += "|Y" + (j + 1) + ":" + ys[j]
        return t
    }

    function zText() {
        var t = ""
        var zs = userCardManager.zPos
        for (var i = 0; i < userCardManager.zAxisNum && i < zs.length; ++i)
            t += "|Z" + (i + 1) + ":" + zs[i]
        return t
    }

    Rectangle {
        width: parent.width
        height: 1
        color: "#808080"
    }

    Timer {
        objectName: "markingTimer"
        interval: 100
        repeat: true
        running: jogMotion.bStartTime
        onTriggered: root.markingTime = jogMotion.setMarkingTime()
    }

    Connections {
        target: jogMotion
        function onRefreshSignal(text) { root.markingTime = text }
    }

    // Each item keeps its place measured from the right edge while there is room; on a
    // narrower window it moves left only as far as its right-hand neighbour needs, and an
    // item that no longer fits is left out.
    Text {
        id: id_axisText
        objectName: "axisPositions"
        x: root.width - 300
        width: 250
        anchors.verticalCenter: parent.verticalCenter
        visible: x >= 0
        text: root.axisText()
    }

    Text {
        id: id_time
        objectName: "markingTime"
        x: Math.min(root.width - 500, id_axisText.x - width - 10)
        anchors.verticalCenter: parent.verticalCenter
        visible: x >= 0
        text: qsTr("加工耗时: ") + root.markingTime + " s"
    }

    Text {
        id: id_zText
        objectName: "zPositions"
        x: Math.min(id_axisText.x - 350, id_time.x - width - 10)
        anchors.verticalCenter: parent.verticalCenter
        visible: x >= 0
        text: root.zText()
    }

    Rectangle {
        id: id_cursorBox
        x: Math.min(root.width - 820, id_zText.x - width - 10)
        width: 150
        height: 22
        anchors.verticalCenter: parent.verticalCenter
        visible: x >= 0
        radius: 5
        border.color: "#808080"
        color: "transparent"

        Text {
            objectName: "cursorPosition"
            anchors.centerIn: parent
            text: id_mainWindow.round(actionDispatch.worldMousePosition.x) + " | "
                  + id_mainWindow.round(actionDispatch.worldMousePosition.y)
        }
    }

    Text {
        objectName: "processCount"
        x: Math.min(root.width - 1250, id_cursorBox.x - width - 10)
        anchors.verticalCenter: parent.verticalCenter
        visible: x >= 0
        text: qsTr("加工次数") + "  " + markSetting.completeCnt
    }
}
