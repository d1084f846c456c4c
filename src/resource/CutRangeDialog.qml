import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// Platform range, loading, unloading and locating positions. The range is stored only by
// "保存", and only when every field holds a number.
KWindow {
    id: root

    objectName: "cutRangeDialog"
    title: qsTr("平台范围")
    width: Math.max(550, id_body.implicitWidth + 40)
    height: Math.max(400, id_body.implicitHeight + 65)

    readonly property bool admin: adminLogin.users[0] === true

    function currentX() { return Number(userCardManager.xPos[0]) }
    function currentY() { return Number(userCardManager.yPos[0]) }

    // Writes a position field's text when the whole text is a number.
    function writePos(prop, text) {
        var v = NumberText.real(text)
        if (v !== undefined)
            workParamSettings[prop] = v
    }

    function save() {
        root.closeWindow()
        var fields = [[id_top, "fPlatTopRange"], [id_bottom, "fPlatBottomRange"], [id_left, "fPlatLeftRange"],
                      [id_right, "fPlatRightRange"], [id_upX, "fUpMaterialPosX"], [id_upY, "fUpMaterialPosY"],
                      [id_downX, "fDownMaterialPosX"], [id_downY, "fDownMaterialPosY"],
                      [id_markX, "fmarkPosX"], [id_markY, "fmarkPosY"]]
        var values = []
        for (var i = 0; i < fields.length; ++i) {
            var v = NumberText.real(fields[i][0].editText)
            if (v === undefined) {
                workParamSettings.saveFailed()
                return
            }
            values.push(v)
        }
        for (var j = 0; j < fields.length; ++j)
            workParamSettings[fields[j][1]] = values[j]
        var saved = markDocument.savePara()
        drawingView.fitCutRange()
        saved = actionDispatch.saveSetup() && saved
        jogMotion.setWorkRange()
        if (saved)
            workParamSettings.saveSuccessed()
        else
            workParamSettings.saveFailed()
    }

    ColumnLayout {
        id: id_body
        x: 20
        y: 45
        width: root.width - 40
        height: root.height - 65
        spacing: 10
        enabled: root.admin

        KGroupBox {
            objectName: "rangeGroup"
            title: qsTr("切割范围")
            Layout.fillWidth: true

            Row {
                spacing: 40
                KFieldColumn {
                    spacing: 10
                    KTextEdit { id: id_left; objectName: "fPlatLeftRange"; caption.text: qsTr("左"); displayText: String(workParamSettings.fPlatLeftRange) }
                    KTextEdit { id: id_right; objectName: "fPlatRightRange"; caption.text: qsTr("右"); displayText: String(workParamSettings.fPlatRightRange) }
                }
                KFieldColumn {
                    spacing: 10
                    KTextEdit { id: id_top; objectName: "fPlatTopRange"; caption.text: qsTr("上"); displayText: String(workParamSettings.fPlatTopRange) }
                    KTextEdit { id: id_bottom; objectName: "fPlatBottomRange"; caption.text: qsTr("下"); displayText: String(workParamSettings.fPlatBottomRange) }
                }
                Column {
                    spacing: 10
                    KButton {
                        objectName: "rangeCurrent1"
                        text: qsTr("当前")
                        onClicked: {
                            id_left.editText = String(root.currentX())
                            id_top.editText = String(root.currentY())
                        }
                    }
                    KButton {
                        objectName: "rangeCurrent2"
                        text: qsTr("当前")
                        onClicked: {
                            id_right.editText = String(root.currentX())
                            id_bottom.editText = String(root.currentY())
                        }
                    }
                }
            }
        }

        KGroupBox {
            objectName: "materialGroup"
            title: qsTr("上下料位置")
            Layout.fillWidth: true

            Row {
                spacing: 30
                KFieldColumn {
                    spacing: 10
                    KTextEdit { id: id_upX; objectName: "fUpMaterialPosX"; caption.text: "x"; displayText: String(workParamSettings.fUpMaterialPosX)
                        onEditTextChanged: root.writePos("fUpMaterialPosX", editText) }
                    KTextEdit { id: id_downX; objectName: "fDownMaterialPosX"; caption.text: "x"; displayText: String(workParamSettings.fDownMaterialPosX)
                        onEditTextChanged: root.writePos("fDownMaterialPosX", editText) }
                }
                KFieldColumn {
                    spacing: 10
                    KTextEdit { id: id_upY; objectName: "fUpMaterialPosY"; caption.text: "y"; displayText: String(workParamSettings.fUpMaterialPosY)
                        onEditTextChanged: root.writePos("fUpMaterialPosY", editText) }
                    KTextEdit { id: id_downY; objectName: "fDownMaterialPosY"; caption.text: "y"; displayText: String(workParamSettings.fDownMaterialPosY)
                        onEditTextChanged: root.writePos("fDownMaterialPosY", editText) }
                }
                Column {
                    spacing: 10
                    KButton {
                        objectName: "upCurrent"
                        text: qsTr("当前")
                        onClicked: {
                            workParamSettings.fUpMaterialPosX = root.currentX()
                            workParamSettings.fUpMaterialPosY = root.currentY()
                        }
                    }
                    KButton {
                        objectName: "downCurrent"
                        text: qsTr("当前")
                        onClicked: {
                            workParamSettings.fDownMaterialPosX = root.currentX()
                            workParamSettings.fDownMaterialPosY = root.currentY()
                        }
                    }
                }
                Column {
                    spacing: 10
                    KButton { objectName: "toUpMaterial"; text: qsTr("到上料位"); onClicked: workParamSettings.moveToUpMaterialPos() }
                    KButton { objectName: "toDownMaterial"; text: qsTr("到下料位"); onClicked: workParamSettings.moveToDownMaterialPos() }
                }
            }
        }

        // Kept hidden; its fields still take part in the save check.
        KGroupBox {
            objectName: "markGroup"
            title: qsTr("定位点")
            visible: false
            Layout.fillWidth: true

            Row {
                spacing: 30
                KFieldColumn { KTextEdit { id: id_markX; objectName: "fmarkPosX"; caption.text: "x"; displayText: String(workParamSettings.fmarkPosX) } }
                KFieldColumn { KTextEdit { id: id_markY; objectName: "fmarkPosY"; caption.text: "y"; displayText: String(workParamSettings.fmarkPosY) } }
                KButton { objectName: "toMarkPos"; text: qsTr("到定位点"); onClicked: workParamSettings.moveToMarkPos() }
            }
        }

        Item { Layout.fillHeight: true }

        KButton {
            objectName: "save"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("保存")
            onClicked: root.save()
        }
    }
}
