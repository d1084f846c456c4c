import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// The editor of the second set of flying motion values (context property "flyCutPara"). Its
// editors stay locked until the access code is given in the small "密码" window.
Item {
    id: root

    objectName: "flyCutDialog"
    implicitWidth: id_body.implicitWidth + 40
    implicitHeight: id_body.implicitHeight + 40

    function write(prop, text, isWhole) {
        var v = NumberText.parse(text, isWhole)
        if (v !== undefined && flyCutPara[prop] !== v)
            flyCutPara[prop] = v
    }

    onVisibleChanged: if (!visible) id_password.close()

    ColumnLayout {
        id: id_body
        x: 20
        y: 20
        spacing: 10

        KFieldColumn {
            spacing: 10
            enabled: flyCutPara.enableBtnCtrl
            KTextEdit { objectName: "flyDist"; caption.text: qsTr("飞行距离:"); unit.text: "mm"
                displayText: String(flyCutPara.flyDist); onEditTextChanged: root.write("flyDist", editText, false) }
            KTextEdit { objectName: "flyProcVelMaxX"; caption.text: qsTr("最大加工速度X:"); unit.text: "mm/s"
                displayText: String(flyCutPara.flyProcVelMaxX); onEditTextChanged: root.write("flyProcVelMaxX", editText, false) }
            KTextEdit { objectName: "flyProcVelMaxY"; caption.text: qsTr("最大加工速度Y:"); unit.text: "mm/s"
                displayText: String(flyCutPara.flyProcVelMaxY); onEditTextChanged: root.write("flyProcVelMaxY", editText, false) }
            KTextEdit { objectName: "flyJumpVelX"; caption.text: qsTr("跳转速度X:"); unit.text: "mm/s"
                displayText: String(flyCutPara.flyJumpVelX); onEditTextChanged: root.write("flyJumpVelX", editText, false) }
            KTextEdit { objectName: "flyJumpVelY"; caption.text: qsTr("跳转速度Y:"); unit.text: "mm/s"
                displayText: String(flyCutPara.flyJumpVelY); onEditTextChanged: root.write("flyJumpVelY", editText, false) }
            KTextEdit { objectName: "galvoFollowTimeUs"; caption.text: qsTr("振镜跟随时间:"); unit.text: "us"
                displayText: String(flyCutPara.galvoFollowTimeUs); onEditTextChanged: root.write("galvoFollowTimeUs", editText, true) }
            KTextEdit { objectName: "flySegDrillTimeRest"; caption.text: qsTr("飞行段钻孔时间余量系数:")
                displayText: String(flyCutPara.flySegDrillTimeRest); onEditTextChanged: root.write("flySegDrillTimeRest", editText, false) }
            KCheckBox { objectName: "useSpotMoveFly"; text: qsTr("点动飞行"); checked: flyCutPara.useSpotMoveFly
                onClicked: flyCutPara.useSpotMoveFly = checked }
            KCheckBox { objectName: "blockMoveOrderXOrYPrior"; text: qsTr("分块移动X优先"); checked: flyCutPara.blockMoveOrderXOrYPrior
                onClicked: flyCutPara.blockMoveOrderXOrYPrior = checked }
            KCheckBox { objectName: "useTurnCnt"; text: qsTr("使用转向计数"); checked: flyCutPara.useTurnCnt
                onClicked: flyCutPara.useTurnCnt = checked }
        }
        KButton { objectName: "passwordButton"; text: qsTr("密码"); onClicked: id_password.open() }
    }

    Popup {
        id: id_password
        objectName: "passwordWindow"
        modal: true
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        padding: 15

        ColumnLayout {
            spacing: 10
            Label { text: qsTr("密码") ; font.bold: true }
            RowLayout {
                spacing: 10
                Label { text: qsTr("输入密码:") }
                TextField {
                    id: id_code
                    objectName: "codeField"
                    Layout.preferredWidth: 160
                    echoMode: TextInput.Password
                    placeholderText: qsTr("请输入密码")
                    onAccepted: {
                        var ok = flyCutPara.unlock(text)
                        text = ""
                        if (ok)
                            id_password.close()
                    }
                }
            }
            // The installation's code is changed by the administrator only.
            RowLayout {
                spacing: 10
                visible: adminLogin.users[0] === true
                Label { text: qsTr("新访问码:") }
                TextField {
                    id: id_newCode
                    objectName: "newCodeField"
                    Layout.preferredWidth: 160
                    echoMode: TextInput.Password
                }
                KButton {
                    objectName: "newCodeButton"
                    text: qsTr("修改访问码")
                    onClicked: {
                        id_codeResult.text = adminLogin.modifyAccessCode(id_newCode.text)
                                ? qsTr("访问码已修改") : qsTr("访问码未修改")
                        id_newCode.text = ""
                    }
                }
            }
            Label { id: id_codeResult; objectName: "codeResult"; visible: text !== "" }
        }
        onClosed: id_codeResult.text = ""
    }
}
