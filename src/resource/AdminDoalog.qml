import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15

// Login window: the role and its password; optionally a new password for that role.
Window {
    id: root

    objectName: "adminDialog"
    flags: Qt.Dialog
    modality: Qt.WindowModal
    // 480 × 240, larger when the texts of the language need it.
    width: Math.max(480, id_grid.implicitWidth + 40)
    height: Math.max(240, id_grid.implicitHeight + 40)
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: "#EBEBEB"
    title: qsTr("登录")
    visible: false

    readonly property var userNames: ["admin", "technician", "operator"]

    function clearFields() {
        id_password.text = ""
        id_newPassword.text = ""
        id_confirm.text = ""
        id_modify.checked = false
    }

    function updateAdminType() {
        var i = id_user.currentIndex
        adminLogin.adminType = (i >= 0 && i < userNames.length) ? userNames[i] : ""
    }

    function showMessage(text) {
        id_message.text = text
        id_message.open()
    }

    function login() {
        adminLogin.password = id_password.text
        var index = id_user.currentIndex
        if (!adminLogin.userLogin(index)) {
            console.info("密码错误")
            showMessage(qsTr("密码输入错误！"))
            return
        }
        if (!id_modify.checked) {
            root.close()
            jogMotion.isGoHomeMessage()
            return
        }
        if (id_newPassword.text !== id_confirm.text)
            return
        if (adminLogin.modifyPassword(index + 1, adminLogin.adminType, id_confirm.text)) {
            showMessage(qsTr("用户密码修改成功，请重新登录！"))
            id_password.text = ""
            id_newPassword.text = ""
            id_confirm.text = ""
        } else {
            showMessage(qsTr("不能修改用户密码！"))
        }
    }

    onVisibleChanged: clearFields()

    Connections {
        target: adminLogin
        function onLogin() {
            // Opened again in a run, the window offers the role last logged in; the first
            // opening offers the operator.
            var role = adminLogin.users.indexOf(true)
            if (role >= 0)
                id_user.currentIndex = role
            root.show()
            root.requestActivate()
            id_password.forceActiveFocus()
        }
        function onPasswordChanged() {
            id_password.text = adminLogin.password
        }
    }

    GridLayout {
        id: id_grid
        anchors.centerIn: parent
        columns: 3
        rowSpacing: 12
        columnSpacing: 12
        // Enter in any field presses "登录"; the fields let the key pass on to here.
        Keys.onReturnPressed: root.login()
        Keys.onEnterPressed: root.login()

        Label { text: qsTr("用户名:"); font.pixelSize: 15; font.bold: true }
        KComboBox {
            id: id_user
            objectName: "userCombo"
            Layout.preferredWidth: 200
            font.pixelSize: 15
            font.bold: true
            model: [qsTr("管理员"), qsTr("技术员"), qsTr("操作员")]
            currentIndex: 2
            onCurrentIndexChanged: root.updateAdminType()
            Component.onCompleted: root.updateAdminType()
        }
        KButton {
            objectName: "loginButton"
            text: qsTr("登录")
            font.pixelSize: 15
            font.bold: true
            onClicked: root.login()
        }

        Label { text: qsTr("密码:"); font.pixelSize: 15; font.bold: true }
        TextField {
            id: id_password
            objectName: "passwordField"
            Layout.preferredWidth: 200
            font.pixelSize: 15
            font.bold: true
            echoMode: TextInput.Password
            placeholderText: qsTr("请输入密码")
            text: adminLogin.password
            onEditingFinished: adminLogin.password = text
        }
        KButton {
            objectName: "cancelButton"
            text: qsTr("取消")
            font.pixelSize: 15
            font.bold: true
            onClicked: root.close()
        }

        Label { text: qsTr("新密码:"); font.pixelSize: 15; font.bold: true }
        TextField {
            id: id_newPassword
            objectName: "newPasswordField"
            Layout.preferredWidth: 200
            font.pixelSize: 15
            font.bold: true
            echoMode: TextInput.Password
            enabled: id_modify.checked
        }
        KCheckBox {
            id: id_modify
            objectName: "modifyCheck"
            text: qsTr("修改密码")
            font.pixelSize: 15
            font.bold: true
            onCheckedChanged: {
                if (!checked) {
                    id_newPassword.text = ""
                    id_confirm.text = ""
                }
            }
        }

        Label { text: qsTr("确认新密码:"); font.pixelSize: 15; font.bold: true }
        TextField {
            id: id_confirm
            objectName: "confirmField"
            Layout.preferredWidth: 200
            font.pixelSize: 15
            font.bold: true
            echoMode: TextInput.Password
            enabled: id_modify.checked
        }
        Item { width: 1; height: 1 }
    }

    // The login's messages: 400 wide, framed on the window's grey, the text wrapped, a warning
    // sign and one OK button (the box tells; it asks nothing).
    Dialog {
        id: id_message

        property string text: ""

        objectName: "messageDialog"
        width: 400
        x: (root.width - width) / 2
        y: Math.max(0, (root.height - height) / 2)
        modal: true
        focus: true
        title: "VTRMarking"
        standardButtons: Dialog.Ok
        onClosed: id_password.forceActiveFocus()

        background: Rectangle {
            objectName: "messageFrame"
            color: "#F8F8F8"
            border.color: "#808080"
            border.width: 1
            radius: 3
        }

        contentItem: Row {
            spacing: 12
            focus: true
            // Enter answers the message, as the OK button would.
            Keys.onReturnPressed: id_message.accept()
            Keys.onEnterPressed: id_message.accept()
            Rectangle {
                id: id_sign
                width: 32
                height: 32
                radius: 16
                color: "#F0B400"
                Text {
                    anchors.centerIn: parent
                    text: "!"
                    font.pixelSize: 22
                    font.bold: true
                    color: "white"
                }
            }
            Label {
                objectName: "messageText"
                width: id_message.availableWidth - id_sign.width - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.Wrap
                text: id_message.text
            }
        }
    }
}
