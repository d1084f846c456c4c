import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "DialogAccess.js" as Dialogs

// Laser source settings and test, the red pointer light, and the stop-processing inputs and
// periodic outputs of the IO listening thread. Every control is bound to its owner's property
// or slot; the settings are saved through the marking controller.
KWindow {
    id: root

    objectName: "markConfigDialog"
    title: qsTr("配置参数")
    width: Math.max(780, id_body.implicitWidth + 40)
    height: Math.max(600, id_body.implicitHeight + 60)

    readonly property bool allowed: adminLogin.users[0] === true || adminLogin.users[1] === true
    readonly property bool running: cutter.isRunning
    readonly property int laserType: markSetting.nLaserType
    readonly property var outputs: [10, 11, 13, 14, 15]

    // A typed value is stored only when the text is a number.
    function number(text) {
        var t = String(text).trim()
        if (!/^[-+]?(\d+\.?\d*|\.\d+)$/.test(t))
            return undefined
        var n = Number(t)
        return isFinite(n) ? n : undefined
    }

    function store(owner, name, text) {
        var n = number(text)
        if (n !== undefined)
            owner[name] = n
    }

    function setEntry(name, k, value) {
        var list = ioListen[name]
        list[k] = value
        ioListen[name] = list
    }

    function storeEntry(name, k, text) {
        var n = number(text)
        if (n !== undefined)
            setEntry(name, k, n)
    }

    onVisibleChanged: {
        if (!visible)
            cutter.stopLaserTest()
    }

    component Field: TextField {
        implicitWidth: 90
        selectByMouse: true
    }

    ColumnLayout {
        id: id_body
        x: 20
        y: 40
        width: root.width - 40
        height: root.height - 60
        spacing: 8

        TabBar {
            id: id_tabs
            objectName: "markConfigTabs"
            Layout.fillWidth: true
            enabled: root.allowed

            TabButton { objectName: "tabLaser"; text: qsTr("激光控制") }
            TabButton { objectName: "tabInput"; text: qsTr("输入端口") }
            TabButton { objectName: "tabOutput"; text: qsTr("输出端口") }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: id_tabs.currentIndex
            enabled: root.allowed

            // ---- laser control ----
            RowLayout {
                objectName: "pageLaser"
                spacing: 12

                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    spacing: 6

                    KGroupBox {
                        title: qsTr("激光器类型")
                        Layout.fillWidth: true
                        ButtonGroup { id: id_laserTypes }
                        RowLayout {
                            Repeater {
                                model: ["CO2", "YAG", "Fiber", "SPI"]
                                delegate: RadioButton {
                                    objectName: "laserType" + modelData
                                    text: modelData
                                    ButtonGroup.group: id_laserTypes
                                    enabled: index === 0 || index === 2
                                    checked: root.laserType === index
                                    onClicked: markSetting.nLaserType = index
                                }
                            }
                        }
                    }

                    KGroupBox {
                        title: qsTr("Q开关")
                        Layout.fillWidth: true
                        enabled: root.laserType === 1
                        GridLayout {
                            columns: 2
                            CheckBox { Layout.columnSpan: 2; text: qsTr("使用数字Q开关驱动器") }
                            CheckBox { Layout.columnSpan: 2; text: qsTr("当首脉冲抑制结束开Q开关") }
                            Label { text: qsTr("首脉冲抑制:") }
                            RowLayout { Field {} Label { text: "us" } }
                            CheckBox { Layout.columnSpan: 2; text: qsTr("脉冲反转") }
                        }
                    }

                    KGroupBox {
                        title: "Fiber"
                        Layout.fillWidth: true
                        enabled: root.laserType === 2
                        GridLayout {
                            columns: 2
                            CheckBox {
                                objectName: "fiberLightLeak"
                                Layout.columnSpan: 2
                                text: qsTr("漏光处理")
                                checked: markSetting.fiberLightLeak
                                onClicked: markSetting.fiberLightLeak = checked
                            }
                            CheckBox {
                                objectName: "fiberMOPA"
                                Layout.columnSpan: 2
                                text: qsTr("MOPA光纤")
                                checked: markSetting.fiberMOPA
                                onClicked: markSetting.fiberMOPA = checked
                            }
                            Label { text: qsTr("开启MO延时:") }
                            RowLayout {
                                Field {
                                    objectName: "fiberMoDelay"
                                    text: String(markSetting.fiberMoDelay)
                                    onEditingFinished: root.store(markSetting, "fiberMoDelay", text)
                                }
                                Label { text: "ms" }
                            }
                            CheckBox { Layout.columnSpan: 2; text: qsTr("使能脉冲宽度设置") }
                            Label { text: qsTr("类型:") }
                            ComboBox { implicitWidth: 120; model: ["1", "2"] }
                        }
                    }

                    KGroupBox {
                        title: "SPI"
                        Layout.fillWidth: true
                        enabled: root.laserType === 3
                        GridLayout {
                            columns: 2
                            CheckBox { Layout.columnSpan: 2; text: qsTr("连续模式") }
                            Label { text: qsTr("波形:") }
                            Field {}
                            Label { text: qsTr("待机功率:") }
                            RowLayout { Field {} Label { text: "(0-100)%" } }
                        }
                    }
                }

                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    spacing: 6

                    KGroupBox {
                        title: "PWM"
                        Layout.fillWidth: true
                        GridLayout {
                            columns: 2
                            CheckBox {
                                id: id_pwm
                                objectName: "bPwmControl"
                                Layout.columnSpan: 2
                                text: qsTr("使能PWM信号输出")
                                checked: markSetting.bPwmControl
                                onClicked: markSetting.bPwmControl = checked
                            }
                            Label { text: qsTr("最大PWM信号:") }
                            RowLayout {
                                Field {
                                    objectName: "fMaxFreq"
                                    enabled: id_pwm.checked
                                    text: String(markSetting.fMaxFreq)
                                    onEditingFinished: root.store(markSetting, "fMaxFreq", text)
                                }
                                Label { text: "KHz" }
                            }
                            Label { text: qsTr("最小PWM信号:") }
                            RowLayout {
                                Field {
                                    objectName: "fMinFreq"
                                    enabled: id_pwm.checked
                                    text: String(markSetting.fMinFreq)
                                    onEditingFinished: root.store(markSetting, "fMinFreq", text)
                                }
                                Label { text: "KHz" }
                            }
                            KButton {
                                objectName: "powerMapping"
                                Layout.columnSpan: 2
                                text: qsTr("功率映射")
                                enabled: id_pwm.checked
                                onClicked: {
                                    if (Dialogs.dialogOf(id_PowerMappingDialog))
                                        id_PowerMappingDialog.item.visible = true
                                }
                            }
                            CheckBox { Layout.columnSpan: 2; text: qsTr("使能预电离"); enabled: false }
                            Label { text: qsTr("Q脉宽:") }
                            Field { enabled: false }
                            Label { text: qsTr("脉冲频率:") }
                            Field { enabled: false }
                            CheckBox { Layout.columnSpan: 2; text: qsTr("使能CO2首脉冲抑制"); enabled: false }
                            Label { text: qsTr("首脉冲抑制起始功率:") }
                            Field { enabled: false }
                            Label { text: qsTr("首脉冲抑制功率增量:") }
                            Field { enabled: false }
                        }
                    }

                    KGroupBox {
                        title: qsTr("测试激光")
                        Layout.fillWidth: true
                        GridLayout {
                            columns: 2
                            Label { text: qsTr("功率:") }
                            RowLayout {
                                Field {
                                    objectName: "laserTestPowerRatio"
                                    text: String(markSetting.laserTestPowerRatio)
                                    onEditingFinished: root.store(markSetting, "laserTestPowerRatio", text)
                                }
                                Label { text: "%" }
                            }
                            Label { text: qsTr("频率:") }
                            RowLayout {
                                Field {
                                    objectName: "laserTestFreq"
                                    text: String(markSetting.laserTestFreq)
                                    onEditingFinished: root.store(markSetting, "laserTestFreq", text)
                                }
                                Label { text: "KHz" }
                            }
                            Label { text: qsTr("调Q脉宽:") }
                            RowLayout {
                                Field {
                                    objectName: "laserTestPulseWidth"
                                    enabled: root.laserType === 2 && markSetting.fiberMOPA
                                    text: String(markSetting.laserTestPulseWidth)
                                    onEditingFinished: root.store(markSetting, "laserTestPulseWidth", text)
                                }
                                Label { text: "NS" }
                            }
                            Label { text: qsTr("保持时间:") }
                            RowLayout {
                                Field {
                                    objectName: "laserTestTime"
                                    text: String(markSetting.laserTestTime)
                                    onEditingFinished: root.store(markSetting, "laserTestTime", text)
                                }
                                Label { text: "ms" }
                            }
                            RowLayout {
                                Layout.columnSpan: 2
                                KButton {
                                    objectName: "laserOn"
                                    text: qsTr("开启激光")
                                    enabled: !root.running
                                    onClicked: cutter.laserTest(0)
                                }
                                KButton {
                                    objectName: "laserOff"
                                    text: qsTr("关闭激光")
                                    enabled: root.running
                                    onClicked: cutter.stopLaserTest()
                                }
                            }
                            RowLayout {
                                Layout.columnSpan: 2
                                KButton {
                                    objectName: "laserHold"
                                    text: qsTr("保持激光")
                                    enabled: !root.running
                                    onClicked: cutter.laserTest(1)
                                }
                                KButton {
                                    objectName: "redLight"
                                    text: galvoCali.bRedLight ? qsTr("关闭红光") : qsTr("开启红光")
                                    enabled: !root.running
                                    onClicked: galvoCali.onClickedRedLight()
                                }
                            }
                        }
                    }
                }
            }

            // ---- stop-processing inputs ----
            ColumnLayout {
                objectName: "pageInput"
                spacing: 8

                CheckBox {
                    id: id_useInput
                    objectName: "useIOListen"
                    text: qsTr("是否启用停止加工端口 ")
                    checked: ioListen.useIOListen
                    onClicked: {
                        ioListen.useIOListen = checked
                        if (checked)
                            ioListen.start()
                        else
                            ioListen.handleQuit()
                    }
                }

                KGroupBox {
                    title: qsTr("停止加工输入端口")
                    Layout.fillWidth: true
                    GridLayout {
                        columns: 2
                        Repeater {
                            model: 8
                            delegate: CheckBox {
                                objectName: "inputPort" + (index + 8)
                                Layout.row: index
                                Layout.column: 0
                                text: String(index + 8)
                                enabled: id_useInput.checked
                                checked: ioListen.IOPort[index] === true
                                onClicked: root.setEntry("IOPort", index, checked)
                            }
                        }
                        Repeater {
                            model: 8
                            delegate: TextField {
                                objectName: "portInfo" + (index + 8)
                                Layout.row: index
                                Layout.column: 1
                                Layout.fillWidth: true
                                implicitWidth: 420
                                selectByMouse: true
                                enabled: id_useInput.checked && ioListen.IOPort[index] === true
                                text: ioListen.portInfo[index] !== undefined ? ioListen.portInfo[index] : ""
                                onEditingFinished: root.setEntry("portInfo", index, text)
                            }
                        }
                    }
                }
            }

            // ---- periodic outputs ----
            ColumnLayout {
                objectName: "pageOutput"
                spacing: 8

                CheckBox {
                    id: id_useOutput
                    objectName: "useOutPort"
                    text: qsTr("是否启用周期输出端口 ")
                    checked: ioListen.useOutPort
                    onClicked: {
                        // Cleared first: the pulse thread ends when it sees it.
                        ioListen.useOutPort = checked
                        if (checked)
                            ioListen.satrtOutPutProcc()
                        else
                            ioListen.handleQuitOutPut()
                    }
                }

                KGroupBox {
                    objectName: "outputGroup"
                    title: qsTr("周期输出端口")
                    Layout.fillWidth: true
                    enabled: !id_useOutput.checked
                    GridLayout {
                        columns: 3
                        columnSpacing: 20
                        Label { text: qsTr("端口") }
                        Label { text: qsTr("周期(s)") }
                        Label { text: qsTr("持续时间(s)") }
                        Repeater {
                            model: 5
                            delegate: CheckBox {
                                objectName: "outPort" + root.outputs[index]
                                Layout.row: index + 1
                                Layout.column: 0
                                text: String(root.outputs[index])
                                checked: ioListen.outPort[index] === true
                                onClicked: {
                                    root.setEntry("outPort", index, checked)
                                    root.setEntry("outPort2", index, root.outputs[index])
                                }
                            }
                        }
                        Repeater {
                            model: 5
                            delegate: Field {
                                objectName: "outCycleTime" + root.outputs[index]
                                Layout.row: index + 1
                                Layout.column: 1
                                text: String(ioListen.outCycleTime[index])
                                onEditingFinished: root.storeEntry("outCycleTime", index, text)
                            }
                        }
                        Repeater {
                            model: 5
                            delegate: Field {
                                objectName: "outSustainTime" + root.outputs[index]
                                Layout.row: index + 1
                                Layout.column: 2
                                text: String(ioListen.outSustainTime[index])
                                onEditingFinished: root.storeEntry("outSustainTime", index, text)
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 10
            KButton {
                objectName: "ok"
                text: qsTr("确定")
                onClicked: {
                    root.closeWindow()
                    markAction.saveSetup()
                }
            }
            KButton {
                objectName: "cancel"
                text: qsTr("取消")
                onClicked: root.closeWindow()
            }
            KButton {
                objectName: "apply"
                text: qsTr("应用")
                enabled: id_tabs.currentIndex === 0
                onClicked: {
                    markAction.saveSetup()
                    root.closeWindow()
                }
            }
        }
    }
}
