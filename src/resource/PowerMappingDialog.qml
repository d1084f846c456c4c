import QtQuick 2.15
import QtQuick.Controls 2.15

// PWM power mapping: row i maps the commanded 10 * i per cent to the ratio in entry i of
// powerList. Entries take whole numbers only and are stored as soon as they are typed.
KWindow {
    id: root

    objectName: "powerMappingDialog"
    title: qsTr("功率映射")
    width: 370
    height: 400

    function write(row, text) {
        var t = String(text)
        if (!/^[-+]?\d+$/.test(t))
            return
        var v = Number(t)
        if (v < -2147483648 || v > 2147483647)
            return
        var l = markSetting.powerList
        if (row >= l.length || l[row] === v)
            return
        l[row] = v
        markSetting.powerList = l
    }

    Row {
        id: id_header
        x: 60
        y: 35
        spacing: 20
        Label { width: Math.max(100, implicitWidth); text: qsTr("功率(%)") }
        Label { width: Math.max(120, implicitWidth); text: qsTr("实际比例(%)") }
    }

    Column {
        x: 60
        y: id_header.y + id_header.height + 4
        spacing: 2

        Repeater {
            model: 11
            Row {
                spacing: 20
                Label {
                    width: 100
                    height: 25
                    verticalAlignment: Text.AlignVCenter
                    text: String(10 * index)
                }
                KTextInput {
                    objectName: "power" + index
                    width: 120
                    validator: IntValidator {}
                    displayText: String(markSetting.powerList[index])
                    onEditTextChanged: root.write(index, editText)
                }
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - 40
        spacing: 40

        KButton {
            objectName: "powerOk"
            text: qsTr("确定")
            onClicked: root.closeWindow()
        }
        KButton {
            objectName: "powerCancel"
            text: qsTr("取消")
            onClicked: root.closeWindow()
        }
    }
}
