import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// Configuration of the line devices. The PLC test connection and its message area are kept
// hidden: the production link does not use them.
KWindow {
    id: root

    objectName: "plcConnectDialog"
    title: qsTr("配置参数")
    width: 450
    height: 370

    // The message area keeps its last 9000 characters or so: past 10000 the first 1000 go.
    function appendInfo(str) {
        var t = id_info.text + Qt.formatTime(new Date(), "hh:mm") + " " + str + "\n"
        if (t.length > 10000)
            t = t.substring(1000)
        id_info.text = t
    }

    Connections {
        target: plcTcpSocket
        function onNotifyInfo(str) { root.appendInfo(str) }
    }

    ColumnLayout {
        id: id_body
        x: 20
        y: 45
        width: root.width - 40
        spacing: 10

        // The production link's PLC, set in the configuration file and read at start-up.
        RowLayout {
            objectName: "plcLink"
            Layout.fillWidth: true
            spacing: 8
            Label { text: qsTr("PLC地址") }
            Label { objectName: "plcLinkHost"; text: plcTcpSocket.linkHost() }
            Label { text: qsTr("端口") }
            Label { objectName: "plcLinkPort"; text: String(plcTcpSocket.linkPort()) }
        }

        KGroupBox {
            objectName: "readerGroup"
            title: qsTr("读码器连接测试")
            Layout.fillWidth: true

            GridLayout {
                columns: 4
                columnSpacing: 8
                rowSpacing: 6
                Label { text: qsTr("地址") }
                TextField {
                    objectName: "readerAddress"
                    text: codeRead.address
                    Layout.preferredWidth: 120
                    onEditingFinished: {
                        if (plcTcpSocket.isAddress(text))
                            codeRead.address = text
                    }
                }
                Label { text: qsTr("端口") }
                TextField {
                    objectName: "readerPort"
                    text: String(codeRead.port)
                    Layout.preferredWidth: 70
                    onEditingFinished: {
                        var n = Number(text)
                        if (text.length > 0 && Number.isInteger(n) && n > 0 && n < 65536)
                            codeRead.port = n
                    }
                }
                Slider {
                    id: id_light
                    objectName: "readerLight"
                    from: 0
                    to: 100
                    stepSize: 1
                    value: codeRead.codeLight
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    onMoved: {
                        codeRead.codeLight = value
                        cameraOperat.setPowerLight(2, value)
                    }
                }
                Label {
                    text: Math.round(id_light.value) + qsTr("% 读码光源")
                    Layout.columnSpan: 2
                }
                KButton {
                    objectName: "readerConnect"
                    text: qsTr("连接")
                    onClicked: {
                        markAction.saveSetup()
                        codeRead.onClickConnect()
                    }
                }
                KCheckBox {
                    objectName: "readerCheck"
                    text: qsTr("读码校验")
                    checked: codeRead.traceCheck
                    Layout.columnSpan: 3
                    onToggled: codeRead.traceCheck = checked
                }
            }
        }

        RowLayout {
            objectName: "cameraSkip"
            Layout.fillWidth: true
            spacing: 8
            ComboBox {
                id: id_cameras
                objectName: "cameraList"
                model: visionView.cameraName
                Layout.preferredWidth: 150
            }
            KButton {
                objectName: "cameraSkipAdd"
                text: qsTr("屏蔽")
                onClicked: codeRead.onClickAddCam(id_cameras.currentText)
            }
            Label { text: qsTr("exCam.txt:") }
            TextField {
                objectName: "exCamText"
                text: codeRead.exCam
                Layout.fillWidth: true
                onEditingFinished: codeRead.exCam = text
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            KButton {
                objectName: "exCamApply"
                text: qsTr("应用")
                onClicked: codeRead.onClickexCam()
            }
            KButton {
                objectName: "exCamReset"
                text: qsTr("重置")
                onClicked: codeRead.exCam = ""
            }
        }

        KGroupBox {
            id: id_plcTest
            objectName: "plcTestGroup"
            title: qsTr("PLC连接测试")
            visible: false
            Layout.fillWidth: true

            GridLayout {
                columns: 4
                columnSpacing: 8
                rowSpacing: 6
                Label { text: qsTr("端口") }
                TextField {
                    id: id_plcPort
                    objectName: "plcPort"
                    text: String(plcTcpSocket.PLCport)
                    Layout.preferredWidth: 80
                    onEditingFinished: {
                        var n = Number(text)
                        if (text.length > 0 && Number.isInteger(n) && n > 0 && n < 65536)
                            plcTcpSocket.PLCport = n
                    }
                }
                Label { text: qsTr("地址") }
                TextField {
                    id: id_plcHost
                    objectName: "plcHost"
                    text: plcTcpSocket.PLCip
                    Layout.preferredWidth: 120
                    onEditingFinished: {
                        if (plcTcpSocket.isAddress(text))
                            plcTcpSocket.PLCip = text
                    }
                }
                KButton {
                    objectName: "plcConnect"
                    text: qsTr("连接")
                    onClicked: plcTcpSocket.plcConnect()
                }
                TextField {
                    id: id_sendText
                    objectName: "plcSendText"
                    text: plcTcpSocket.textSendTest
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    onTextChanged: plcTcpSocket.textSendTest = text
                }
                KButton {
                    objectName: "plcSend"
                    text: qsTr("发送")
                    onClicked: plcTcpSocket.sendInfo(plcTcpSocket.textSendTest)
                }
            }
        }

        KGroupBox {
            objectName: "rotateTestGroup"
            title: qsTr("旋转图像测试")
            visible: false
            Layout.fillWidth: true

            GridLayout {
                columns: 4
                columnSpacing: 8
                rowSpacing: 6
                TextField {
                    id: id_startDT
                    objectName: "startDT"
                    text: PlcPoll.startDT
                    Layout.preferredWidth: 80
                    onEditingFinished: PlcPoll.startDT = text
                }
                TextField {
                    objectName: "endDT"
                    text: PlcPoll.endDT
                    Layout.preferredWidth: 80
                    onEditingFinished: PlcPoll.endDT = text
                }
                TextField {
                    objectName: "testAngle"
                    text: String(galvoCali.testrotateAngle)
                    Layout.preferredWidth: 80
                    onEditingFinished: {
                        var v = NumberText.real(text)
                        if (v !== undefined)
                            galvoCali.testrotateAngle = v
                    }
                }
                KButton {
                    objectName: "plcAddressRead"
                    text: qsTr("PLC地址读取")
                    onClicked: {
                        var v = NumberText.whole(id_startDT.text)
                        if (v === undefined)
                            return
                        PlcPoll.cardWarningValue = v
                        console.info("cardWarningValue:", v)
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "plcInfoArea"
            visible: false
            Layout.fillWidth: true
            Label { text: qsTr("tcp通讯信息: ") }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: 100
                TextArea {
                    id: id_info
                    objectName: "plcInfo"
                    readOnly: true
                    wrapMode: TextArea.Wrap
                }
            }
        }
    }
}
