import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The drawing, system and alarm texts of the program below the drawing. A text the marking
// controller lets through switches to its tab, in the interface language where the catalogue
// holds it; a tab keeps its last characters only.
Rectangle {
    id: root

    objectName: "mainBottom"
    color: "transparent"
    // The split view sizes the panel.
    implicitWidth: 0
    implicitHeight: 0

    readonly property var limits: [10000, 50000, 10000]
    property alias currentIndex: id_tabs.currentIndex

    function area(kind) {
        return [id_drawText, id_systemText, id_alarmText][kind]
    }

    function show(kind, text) {
        if (!markAction.isFiterMessageInfo(text))
            return
        id_tabs.currentIndex = kind
        var a = area(kind)
        // The program's messages are Chinese; the catalogue gives those it holds in the language.
        a.append(new Date().toLocaleString(Qt.locale(Qt.uiLanguage), Locale.ShortFormat) + " >> "
                 + drawingView.paneText(text))
        if (a.length > limits[kind])
            a.text = a.text.substring(1000) // a new text also drops the undo history
    }

    Connections {
        target: drawingView
        function onNotifyDrawInfo(text) { root.show(0, text) }
        function onNotifyMessage(text) { root.show(1, text) }
        function onNotifyWarning(text, kind) { root.show(2, text) }
    }

    // Narrower than its tabs, the panel scrolls instead of squeezing them.
    ScrollView {
        id: id_frame

        anchors.fill: parent
        implicitWidth: 0
        implicitHeight: 0
        contentWidth: Math.max(availableWidth, id_drawTab.implicitWidth + id_systemTab.implicitWidth
                                                + id_alarmTab.implicitWidth)
        contentHeight: Math.max(availableHeight, 80)
        clip: true

        ColumnLayout {
            width: id_frame.contentWidth
            height: id_frame.contentHeight
            spacing: 0

            TabBar {
                id: id_tabs

                objectName: "bottomTabs"
                Layout.fillWidth: true
                TabButton {
                    id: id_drawTab
                    objectName: "drawTab"
                    width: Math.max(implicitWidth, id_frame.contentWidth / 3)
                    text: qsTr("绘图")
                }
                TabButton {
                    id: id_systemTab
                    objectName: "systemTab"
                    width: Math.max(implicitWidth, id_frame.contentWidth / 3)
                    text: qsTr("系统")
                }
                TabButton {
                    id: id_alarmTab
                    objectName: "alarmTab"
                    width: Math.max(implicitWidth, id_frame.contentWidth / 3)
                    text: qsTr("报警")
                }
            }

            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: id_tabs.currentIndex

                ScrollView {
                    TextArea {
                        id: id_drawText
                        objectName: "drawText"
                        readOnly: true
                        wrapMode: TextEdit.Wrap
                    }
                }
                ScrollView {
                    TextArea {
                        id: id_systemText
                        objectName: "systemText"
                        readOnly: true
                        wrapMode: TextEdit.Wrap
                    }
                }
                ScrollView {
                    TextArea {
                        id: id_alarmText
                        objectName: "alarmText"
                        readOnly: true
                        wrapMode: TextEdit.Wrap
                    }
                }
            }
        }
    }
}
