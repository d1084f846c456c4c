import QtQuick 2.15
import QtQuick.Controls 2.15
import "NumberText.js" as NumberText

// Curve editor: the speed-to-power or speed-to-frequency curve of the current layer as a
// point table and a chart. Every accepted change goes straight into the curve tables.
KWindow {
    id: root

    objectName: "editCurseChart"
    title: qsTr("工艺") + curseManager.layerIndex + qsTr("速度-功率/频率 图表(") + curseModel.currentCount + qsTr("点)")
    width: 1050
    height: 550

    readonly property bool admin: adminLogin.users[0] === true
    // Bumped on every refresh-all of the model: the table rewrites its texts.
    property int revision: 0

    function pointAt(row) {
        var i = curseModel.index(row, 0)
        return Qt.point(curseModel.data(i, 257), curseModel.data(i, 258))
    }

    function selectRow(row) {
        if (row >= 0 && row < curseModel.currentCount)
            curseModel.currentIndex = row
    }

    Connections {
        target: curseModel
        function onDataChanged() { root.revision++ }
    }

    Item {
        id: id_body
        objectName: "curveBody"
        anchors.fill: parent
        anchors.topMargin: 40
        enabled: root.admin

        Row {
            objectName: "kindButtons"
            x: 10
            y: 5
            spacing: 10
            KButton {
                objectName: "powerTab"
                text: qsTr("速度/功率")
                highlighted: !curseManager.freqOrPower
                onClicked: curseManager.freqOrPower = false
            }
            KButton {
                objectName: "freqTab"
                text: qsTr("速度/频率")
                highlighted: curseManager.freqOrPower
                onClicked: curseManager.freqOrPower = true
            }
        }

        Row {
            x: 10
            y: 40
            spacing: 5
            KButton { objectName: "addPoint"; text: qsTr("添加"); onClicked: curseModel.actBtnAdd() }
            KButton { objectName: "deletePoint"; text: qsTr("删除"); onClicked: curseModel.actDelete() }
            KButton { objectName: "clearPoints"; text: qsTr("清空"); onClicked: curseModel.actClear() }
        }

        // The point table: a header with the unit captions, one row per control point.
        Item {
            id: id_table
            objectName: "pointTable"
            x: 10
            y: 75
            width: 250
            height: 300

            Row {
                id: id_header
                Repeater {
                    model: [curseModel.xUnitString, curseModel.yUnitString]
                    Rectangle {
                        width: 125
                        height: 25
                        color: "gray"
                        border.color: "white"
                        Text {
                            anchors.centerIn: parent
                            width: parent.width - 4
                            horizontalAlignment: Text.AlignHCenter
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 8
                            color: "white"
                            text: qsTranslate("KCurseDataModel", modelData)
                        }
                    }
                }
            }

            ListView {
                id: id_rows
                objectName: "pointRows"
                y: 25
                width: 250
                height: 275
                clip: true
                model: curseModel
                currentIndex: curseModel.currentIndex

                delegate: Row {
                    id: id_row
                    property int row: index

                    Repeater {
                        model: 2
                        Rectangle {
                            width: 125
                            height: 25
                            color: id_row.row === curseModel.currentIndex ? "lightblue" : "white"
                            border.color: "#c0c0c0"

                            TextInput {
                                id: id_cell
                                objectName: (modelData === 0 ? "xCell" : "yCell") + id_row.row
                                anchors.fill: parent
                                anchors.margins: 4
                                verticalAlignment: TextInput.AlignVCenter
                                selectByMouse: true

                                function refresh() {
                                    var p = root.pointAt(id_row.row)
                                    text = modelData === 0 ? curseModel.getXValueString(p.x, false)
                                                           : curseModel.getYValueString(p.y, false)
                                }
                                Component.onCompleted: refresh()
                                Connections {
                                    target: root
                                    function onRevisionChanged() { id_cell.refresh() }
                                }

                                onActiveFocusChanged: if (activeFocus) root.selectRow(id_row.row)
                                onAccepted: {
                                    if (NumberText.real(text) === undefined)
                                        return
                                    var p = root.pointAt(id_row.row)
                                    if (modelData === 0) {
                                        var x = curseModel.setXValueString(text)
                                        if (!isNaN(x))
                                            curseModel.actSetAt(id_row.row, x, p.y)
                                    } else {
                                        var y = curseModel.setYValueString(text)
                                        if (!isNaN(y))
                                            curseModel.actSetAt(id_row.row, p.x, y)
                                    }
                                    id_cell.refresh()
                                }
                                Keys.onUpPressed: root.selectRow(id_row.row - 1)
                                Keys.onLeftPressed: root.selectRow(id_row.row - 1)
                                Keys.onDownPressed: root.selectRow(id_row.row + 1)
                                Keys.onRightPressed: root.selectRow(id_row.row + 1)
                            }
                        }
                    }
                }
            }
        }

        KCheckBox {
            objectName: "absShow"
            x: 10
            y: 385
            text: qsTr("绝对值显示")
            checked: curseModel.isAbsShow
            onToggled: {
                curseModel.isAbsShow = checked
                curseModel.upload()
            }
        }

        KComboBox {
            objectName: "showType"
            x: 20 + caption.width
            y: 425
            caption.text: qsTr("平滑方式")
            model: [qsTr("分段"), qsTr("线性"), qsTr("平滑")]
            currentIndex: curseModel.showType
            onActivated: {
                curseModel.showType = index
                curseModel.upload()
            }
        }

        // The chart: the large curve view fills it, behind the mouse handling and the marker.
        Item {
            id: id_chart
            objectName: "curveChart"
            x: 270
            y: 5
            width: root.width - 280
            height: 450

            Component.onCompleted: {
                curseView.parent = id_chart
                curseView.anchors.fill = id_chart
                curseView.z = -1
            }
            Component.onDestruction: {
                if (curseView.parent === id_chart) {
                    curseView.anchors.fill = undefined
                    curseView.parent = null
                }
            }

            MouseArea {
                objectName: "chartMouse"
                anchors.fill: parent
                hoverEnabled: true
                onPressed: curseView.mousePress(Qt.point(mouse.x, mouse.y))
                onReleased: curseView.mouseRelease(Qt.point(mouse.x, mouse.y))
                onPositionChanged: curseView.mouseMove(Qt.point(mouse.x, mouse.y), (mouse.buttons & Qt.LeftButton) !== 0)
                onDoubleClicked: curseView.mouseDoubleClick(Qt.point(mouse.x, mouse.y))
            }

            Rectangle {
                objectName: "curveTip"
                x: curseView.currentMousePos.x + 15
                y: curseView.currentMousePos.y + 15
                width: id_tip.implicitWidth + 10
                height: id_tip.implicitHeight + 6
                visible: curseView.mouseOnCurse && !curseView.mouseIsPressed
                color: "#ffffe0"
                border.color: "#333333"
                Column {
                    id: id_tip
                    x: 5
                    y: 3
                    Text { text: curseView.tipToolStr }
                    Text { text: qsTr("双击删除或添加") }
                }
            }

            // Marker of the control point under the mouse: drag to move it, double click to delete.
            Rectangle {
                id: id_marker
                objectName: "pointMarker"
                property bool shown: false
                property point centre: Qt.point(-100, -100)

                width: id_markerMouse.containsMouse ? 15 : 8
                height: width
                radius: width / 2
                x: centre.x - width / 2
                y: centre.y - height / 2
                color: "transparent"
                border.color: "red"
                visible: shown && curseView.mouseOnPoint
                Behavior on width { NumberAnimation { duration: 50 } }

                Connections {
                    target: curseView
                    function onNotifyChangePoint(pos) {
                        id_marker.centre = pos
                        id_marker.shown = true
                    }
                }

                MouseArea {
                    id: id_markerMouse
                    property point pressAt: Qt.point(0, 0)

                    anchors.centerIn: parent
                    width: 15
                    height: 15
                    hoverEnabled: true
                    onPressed: {
                        pressAt = Qt.point(mouse.x, mouse.y)
                        curseModel.currentIndex = curseView.currentIndex
                        curseView.mouseIsPressed = true
                        curseView.update()
                    }
                    onPositionChanged: {
                        if (!(mouse.buttons & Qt.LeftButton))
                            return
                        var nx = id_marker.centre.x + mouse.x - pressAt.x
                        var ny = id_marker.centre.y + mouse.y - pressAt.y
                        var lx = curseView.screenXInLimit(nx)
                        var ly = curseView.screenYInLimit(ny)
                        if (lx !== 0)
                            nx = lx
                        if (ly !== 0)
                            ny = ly
                        id_marker.centre = Qt.point(nx, ny)
                        var w = curseView.screenToWorld(id_marker.centre)
                        curseModel.actSetAt(curseView.currentIndex, w.x, w.y)
                    }
                    onReleased: {
                        curseView.currentMousePos = id_marker.centre
                        curseView.mouseIsPressed = false
                    }
                    onDoubleClicked: {
                        id_marker.shown = false
                        curseModel.actDelete()
                    }
                }
            }
        }

        Row {
            objectName: "fileButtons"
            x: 270
            y: 465
            spacing: 10
            KButton {
                objectName: "saveCurve"
                text: qsTr("保存到文件")
                onClicked: actionDispatch.saveOneLayerCurse(curseManager.layerIndex)
            }
            KButton {
                objectName: "loadCurve"
                text: qsTr("从文件读取")
                onClicked: actionDispatch.loadOneLayerCurse(curseManager.layerIndex)
            }
            KButton {
                objectName: "copyCurve"
                text: qsTr("复制到") + (curseManager.freqOrPower ? qsTr("功率") : qsTr("频率"))
                onClicked: curseManager.copyToOther()
            }
        }

        KButton {
            objectName: "acceptCurve"
            x: root.width - width - 20
            y: 465
            text: qsTr("确定")
            onClicked: {
                curseModel.upload()
                root.closeWindow()
            }
        }
    }
}
