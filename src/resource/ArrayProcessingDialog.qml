import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// Array processing spacing and counts, stored by "保存" only as a complete, valid set.
KWindow {
    id: root

    objectName: "arrayProcessingDialog"
    title: qsTr("阵列加工设置")
    width: Math.max(350, id_body.implicitWidth + 40)
    height: Math.max(250, id_body.implicitHeight + 65)

    function count(text) {
        var n = NumberText.whole(text)
        return (n !== undefined && n >= 1 && n <= 1000) ? n : undefined
    }

    function save() {
        var ox = NumberText.real(id_offsetX.editText)
        var oy = NumberText.real(id_offsetY.editText)
        var nx = count(id_numX.editText)
        var ny = count(id_numY.editText)
        if (ox === undefined || oy === undefined || nx === undefined || ny === undefined) {
            workParamSettings.saveFailed()
            return
        }
        workParamSettings.arrayOffsetX = ox
        workParamSettings.arrayOffsetY = oy
        workParamSettings.arrayXNum = nx
        workParamSettings.arrayYNum = ny
        if (markDocument.savePara())
            console.info("阵列加工参数保存完成")
        else
            workParamSettings.saveFailed()
    }

    ColumnLayout {
        id: id_body
        x: 20
        y: 45
        width: root.width - 40
        spacing: 8

        KGroupBox {
            title: qsTr("阵列距离(mm)")
            Layout.fillWidth: true
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 30
                KFieldColumn {
                    KTextEdit { id: id_offsetX; objectName: "arrayOffsetX"; width: 80; caption.text: "X"; displayText: String(workParamSettings.arrayOffsetX) }
                }
                KFieldColumn {
                    KTextEdit { id: id_offsetY; objectName: "arrayOffsetY"; width: 80; caption.text: "Y"; displayText: String(workParamSettings.arrayOffsetY) }
                }
            }
        }
        KGroupBox {
            title: qsTr("数量")
            Layout.fillWidth: true
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 30
                KFieldColumn {
                    KTextEdit { id: id_numX; objectName: "arrayXNum"; width: 80; caption.text: "X"; displayText: String(workParamSettings.arrayXNum) }
                }
                KFieldColumn {
                    KTextEdit { id: id_numY; objectName: "arrayYNum"; width: 80; caption.text: "Y"; displayText: String(workParamSettings.arrayYNum) }
                }
            }
        }
        KButton {
            objectName: "save"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("保存")
            onClicked: root.save()
        }
    }
}
