import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "DialogAccess.js" as Dialogs

// The two motion cards: processing mode and card count, then per card its connection, limit
// lamps, axis roles and galvo heads, and a console that sends one command to the card shown.
KWindow {
    id: root

    objectName: "cardConfigDialog"
    title: qsTr("多卡配置")
    width: Math.max(760, id_body.implicitWidth + 40)
    height: Math.max(600, id_body.implicitHeight + 60)

    // The card of the tab shown; its controls are disabled when it does not take part.
    readonly property int card: id_tabs.currentIndex
    readonly property bool cardUsed: card <= userCardManager.cardNum
    readonly property bool connected: userCardManager.cardConnect[card] === true
    // Connected, but the card no longer answers: its button connects it again.
    readonly property bool linkLost: connected && userCardManager.cardLinkLost[card] === true

    function open(loader) {
        var dialog = Dialogs.dialogOf(loader)
        if (dialog)
            dialog.visible = true
    }

    function bit(axis, n) {
        var s = userCardManager.cardMotorState[root.card]
        return s !== undefined && (s[axis] & (1 << n)) !== 0
    }

    function setRole(axis, role) {
        var roles = userCardManager.cardAxisConfig
        roles[root.card][axis] = role
        userCardManager.cardAxisConfig = roles
    }

    function setEntry(name, value) {
        var list = userCardManager[name]
        list[root.card] = value
        userCardManager[name] = list
    }

    function send() {
        var text = id_command.editText
        if (text.length > 0)
            userCardManager.getResponseCard(text, root.card)
        id_command.editText = ""
        id_command.currentIndex = 0
    }

    function appendConsole(line) {
        var t = id_console.text + Qt.formatDateTime(new Date(), "hh:mm:ss.zzz") + " >> " + line + "\n"
        if (t.length > 10000)
            t = t.substring(1000)
        id_console.text = t
    }

    Connections {
        target: userCardManager
        function onNotifyCardInfo(str) { root.appendConsole(str) }
    }

    ColumnLayout {
        id: id_body
        x: 20
        y: 40
        width: root.width - 40
        height: root.height - 60
        spacing: 8

        RowLayout {
            spacing: 8
            Label { text: qsTr("加工模式") }
            KComboBox {
                objectName: "cuttingMode"
                Layout.preferredWidth: implicitWidth
                model: [qsTr("振镜"), qsTr("电机 + 振镜"), qsTr("路径画圆")]
                currentIndex: userCardManager.cardCuttingMode
                onActivated: userCardManager.cardCuttingMode = index
            }
            KComboBox {
                objectName: "cardNum"
                Layout.preferredWidth: implicitWidth
                model: [qsTr("单卡"), qsTr("多卡")]
                currentIndex: userCardManager.cardNum
                onActivated: userCardManager.cardNum = index
            }
            KButton {
                objectName: "motorPara"
                text: qsTr("电机参数设置")
                onClicked: root.open(id_MotorParaSettings)
            }
            KButton {
                objectName: "platformOrigin"
                text: qsTr("平台原点设置")
                onClicked: root.open(id_MachineSetting)
            }
            KButton {
                objectName: "ioState"
                text: qsTr("IO状态")
                onClicked: root.open(id_statusIODialog)
            }
            KButton {
                objectName: "ioSet"
                text: qsTr("IO设置")
                onClicked: root.open(id_statusIOCardSet)
            }
        }

        TabBar {
            id: id_tabs
            objectName: "cardTabs"
            Layout.fillWidth: true
            TabButton { objectName: "tabCard1"; text: qsTr("卡1") }
            TabButton { objectName: "tabCard2"; text: qsTr("卡2") }
        }

        GridLayout {
            objectName: "cardPage"
            columns: 2
            columnSpacing: 10
            rowSpacing: 8
            enabled: root.cardUsed

            KGroupBox {
                title: qsTr("板卡通讯")
                Layout.columnSpan: 2
                Layout.fillWidth: true
                RowLayout {
                    spacing: 8
                    Rectangle {
                        objectName: "connectLamp"
                        width: 16
                        height: 16
                        radius: 8
                        // Green for a working link, orange for one lost: red is kept for the limit
                        // and alarm lamps.
                        color: root.linkLost ? "orange" : root.connected ? "limegreen" : "#a0a0a0"
                    }
                    Label {
                        objectName: "connectText"
                        // The state, not the button's verb "连接".
                        text: root.linkLost ? qsTr("连接丢失") : root.connected ? qsTr("已连接") : qsTr("未连接")
                    }
                    Label { text: qsTr("通讯参数") }
                    TextField {
                        objectName: "address"
                        Layout.preferredWidth: 130
                        enabled: !root.connected
                        text: userCardManager.cardCommPara[root.card] === undefined ? "" : userCardManager.cardCommPara[root.card]
                        onEditingFinished: root.setEntry("cardCommPara", text)
                    }
                    Label { text: qsTr("通讯端口") }
                    TextField {
                        objectName: "port"
                        Layout.preferredWidth: 70
                        enabled: !root.connected
                        validator: IntValidator { bottom: 1; top: 65535 }
                        text: String(userCardManager.cardCommPort[root.card])
                        onEditingFinished: {
                            if (acceptableInput)
                                root.setEntry("cardCommPort", Number(text))
                        }
                    }
                    KButton {
                        objectName: "connectButton"
                        text: root.connected && !root.linkLost ? qsTr("断开") : qsTr("连接")
                        onClicked: {
                            if (root.connected && !root.linkLost)
                                userCardManager.disconnectCard(root.card)
                            else
                                userCardManager.connectCard(root.card)
                        }
                    }
                }
            }

            KGroupBox {
                title: qsTr("限位")
                Layout.fillWidth: true
                Layout.fillHeight: true
                GridLayout {
                    columns: 5
                    columnSpacing: 10
                    rowSpacing: 6
                    Item { width: 1; height: 1 }
                    Label { text: qsTr("正限位") }
                    Label { text: qsTr("原点 ") }
                    Label { text: qsTr("负限位") }
                    Label { text: qsTr("报警 ") }
                    Repeater {
                        model: 4
                        delegate: Label {
                            Layout.row: index + 1
                            Layout.column: 0
                            Layout.minimumWidth: 30
                            text: userCardManager.cardAxisName[root.card][index]
                        }
                    }
                    Repeater {
                        model: 16
                        delegate: Rectangle {
                            readonly property int axis: Math.floor(index / 4)
                            objectName: "lamp" + axis + "_" + (index % 4)
                            Layout.row: axis + 1
                            Layout.column: index % 4 + 1
                            Layout.alignment: Qt.AlignHCenter
                            width: 16
                            height: 16
                            radius: 8
                            color: root.bit(axis, [0, 12, 1, 10][index % 4]) ? "red" : "#a0a0a0"
                        }
                    }
                }
            }

            KGroupBox {
                title: qsTr("电机配置")
                Layout.fillWidth: true
                Layout.fillHeight: true
                GridLayout {
                    columns: 3
                    columnSpacing: 10
                    rowSpacing: 6
                    Repeater {
                        model: 4
                        delegate: Label {
                            Layout.row: index
                            Layout.column: 0
                            text: qsTr("%1轴").arg(index + 1)
                        }
                    }
                    Repeater {
                        model: 4
                        delegate: KComboBox {
                            readonly property int axis: index
                            objectName: "role" + axis
                            Layout.row: axis
                            Layout.column: 1
                            Layout.preferredWidth: implicitWidth
                            model: [qsTr("无"), "X", "Y", "Z"]
                            currentIndex: userCardManager.cardAxisConfig[root.card][axis]
                            onActivated: root.setRole(axis, index)
                        }
                    }
                    Repeater {
                        model: 4
                        delegate: Label {
                            Layout.row: index
                            Layout.column: 2
                            Layout.minimumWidth: 30
                            text: userCardManager.cardAxisName[root.card][index]
                        }
                    }
                    KButton {
                        objectName: "applyAxes"
                        Layout.row: 4
                        Layout.column: 1
                        text: qsTr("应用")
                        onClicked: userCardManager.updateAxisConfig()
                    }
                }
            }

            KGroupBox {
                title: qsTr("振镜配置")
                Layout.columnSpan: 2
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 6
                    RowLayout {
                        spacing: 20
                        KRadioButton {
                            objectName: "singleGalvo"
                            text: qsTr("单振镜")
                            checked: userCardManager.cardDoubleGalvo[root.card] !== true
                            onClicked: root.setEntry("cardDoubleGalvo", false)
                        }
                        KRadioButton {
                            objectName: "doubleGalvo"
                            text: qsTr("双振镜")
                            checked: userCardManager.cardDoubleGalvo[root.card] === true
                            onClicked: root.setEntry("cardDoubleGalvo", true)
                        }
                    }
                    Repeater {
                        model: 2
                        delegate: RowLayout {
                            readonly property int head: 2 * root.card + index
                            spacing: 10
                            enabled: index === 0 || userCardManager.cardDoubleGalvo[root.card] === true
                            Label { text: qsTr("振镜") + (head + 1) }
                            KButton {
                                objectName: "galvoCali" + index
                                text: qsTr("振镜校正")
                                onClicked: {
                                    autoGalvoCali.currentGalvo = head
                                    galvoCali.selectGalvoNumber = head
                                    root.open(id_galvoCali2Dialog)
                                }
                            }
                            KButton {
                                objectName: "autoCali" + index
                                text: qsTr("自动校正")
                                onClicked: {
                                    autoGalvoCali.currentGalvo = head
                                    galvoCali.selectGalvoNumber = head
                                    root.open(id_AutoGalvoCaliDialog)
                                }
                            }
                        }
                    }
                }
            }
        }

        ScrollView {
            objectName: "consoleView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 80
            TextArea {
                id: id_console
                objectName: "console"
                readOnly: true
                wrapMode: TextEdit.Wrap
            }
        }

        RowLayout {
            spacing: 8
            ComboBox {
                id: id_command
                objectName: "command"
                Layout.preferredWidth: 200
                editable: true
                model: ["", "ver", "a", "PR"]
                onAccepted: root.send()
            }
            KButton {
                objectName: "send"
                text: qsTr("发送")
                onClicked: root.send()
            }
            Item { Layout.fillWidth: true; height: 1 }
            KButton {
                objectName: "apply"
                text: qsTr("应用")
                onClicked: {
                    userCardManager.savePara()
                    userCardManager.updateAxisConfig()
                }
            }
        }
    }
}
