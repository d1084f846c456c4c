import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText
import "DialogAccess.js" as Dialogs

// Correction parameters of one galvo head. Parameter fields are for the administrator; the
// set of the chosen head is loaded on a change and kept only by "应用".
KWindow {
    id: root

    objectName: "galvoCali2Dialog"
    title: qsTr("振镜校正1")
    width: id_body.implicitWidth + 40
    height: id_body.implicitHeight + 65

    readonly property bool admin: adminLogin.users[0] === true
    property bool advanced: false
    readonly property bool testing: galvoCali.testRunning

    function writeReal(prop, text) {
        var v = NumberText.real(text)
        if (v === undefined)
            return false
        galvoCali[prop] = v
        return true
    }
    function writeWhole(prop, text) {
        var v = NumberText.whole(text)
        if (v !== undefined)
            galvoCali[prop] = v
    }
    // "+" fields also write their "-" twin unless the advanced mode is on.
    function writeCoefficient(base, axis, text) {
        if (root.writeReal("galvoCali" + base + "p" + axis, text) && !root.advanced)
            galvoCali["galvoCali" + base + "n" + axis] = galvoCali["galvoCali" + base + "p" + axis]
    }
    function openSmall(page) {
        id_small.page = page
        id_measured.editText = String(galvoCali.galvoCaliRange)
        id_added.text = ""
        id_small.visible = true
    }
    // Measured length against the work range: the scale moves by their ratio, and the
    // coefficient takes the fraction the integer scale could not hold.
    function applyScale(axis) {
        var measured = NumberText.real(id_measured.editText)
        if (measured === undefined || measured === 0)
            return
        var scale = galvoCali.galvoCaliRange / measured
        var scaleProp = "cali2Scale" + axis
        var old = galvoCali[scaleProp]
        var wanted = old * scale
        galvoCali[scaleProp] = wanted < 0 ? Math.ceil(wanted) : Math.floor(wanted)
        var stored = galvoCali[scaleProp]
        if (stored === 0)
            return
        var lower = axis.toLowerCase()
        var k = galvoCali["galvoCaliKp" + lower] + (wanted - stored) / stored
        galvoCali["galvoCaliKp" + lower] = Math.round(k * 1000) / 1000
        galvoCali["galvoCaliKn" + lower] = galvoCali["galvoCaliKp" + lower]
    }
    function confirmSmall() {
        if (id_small.page === "scaleX")
            applyScale("X")
        else if (id_small.page === "scaleY")
            applyScale("Y")
        else if (id_small.page === "add")
            galvoCali.addGalvoCali(id_added.text)
        else if (id_small.page === "remove")
            galvoCali.removeGalvoCali(markSetting.galvoCaliName)
        id_small.visible = false
    }
    function selectGalvo(index) {
        galvoCali.selectGalvoNumber = index
        autoGalvoCali.currentGalvo = index
        galvoCali.loadGalvoCali()
    }
    function pressTest() {
        if (!galvoCali.testRunning) {
            galvoCali.caliTestStop = false
            galvoCali.onClickedCali2Start()
            // A refused test (no card) leaves the button as it was.
            if (!galvoCali.testRunning)
                return
            galvoCali.testName = qsTr("停止")
            console.log(qsTr("试刻..."))
        } else {
            galvoCali.testName = qsTr("试刻")
            galvoCali.caliTestStop = true
            console.log(qsTr("停止..."))
        }
    }

    onAdvancedChanged: {
        if (!advanced) {
            galvoCali.galvoCaliKnx = galvoCali.galvoCaliKpx
            galvoCali.galvoCaliKny = galvoCali.galvoCaliKpy
        }
    }

    // A real-valued field bound to one property of the correction set.
    component ParamField: KTextEdit {
        property string prop
        implicitWidth: 80
        enabled: root.admin
        displayText: String(galvoCali[prop])
        onEditTextChanged: root.writeReal(prop, editText)
    }

    // The four coefficients of one kind: "-" fields only in the advanced mode.
    component CoefficientGroup: KGroupBox {
        id: id_group
        property string base
        Layout.fillWidth: true
        GridLayout {
            columns: 4
            columnSpacing: 6
            rowSpacing: 6
            Label { text: qsTr("-X:") }
            ParamField {
                objectName: "galvoCali" + id_group.base + "nx"
                prop: "galvoCali" + id_group.base + "nx"
                enabled: root.admin && root.advanced
            }
            Label { text: qsTr("+X:") }
            KTextEdit {
                objectName: "galvoCali" + id_group.base + "px"
                implicitWidth: 80
                enabled: root.admin
                displayText: String(galvoCali["galvoCali" + id_group.base + "px"])
                onEditTextChanged: root.writeCoefficient(id_group.base, "x", editText)
            }
            Label { text: qsTr("-Y:") }
            ParamField {
                objectName: "galvoCali" + id_group.base + "ny"
                prop: "galvoCali" + id_group.base + "ny"
                enabled: root.admin && root.advanced
            }
            Label { text: qsTr("+Y:") }
            KTextEdit {
                objectName: "galvoCali" + id_group.base + "py"
                implicitWidth: 80
                enabled: root.admin
                displayText: String(galvoCali["galvoCali" + id_group.base + "py"])
                onEditTextChanged: root.writeCoefficient(id_group.base, "y", editText)
            }
        }
    }

    RowLayout {
        id: id_body
        x: 20
        y: 45
        spacing: 10

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 8

            GridLayout {
                columns: 4
                columnSpacing: 6
                rowSpacing: 8

                Label { text: qsTr("标刻范围:") }
                ParamField {
                    objectName: "galvoCaliRange"
                    prop: "galvoCaliRange"
                }
                Label { text: qsTr("mm") }
                Label {
                    objectName: "galvoSetName"
                    text: galvoCali.galvoCaliList[galvoCali.selectGalvoNumber] || ""
                }

                Label { text: qsTr("使用参数:") }
                KComboBox {
                    objectName: "selectGalvo"
                    enabled: root.admin
                    model: [qsTr("振镜1"), qsTr("振镜2"), qsTr("振镜3"), qsTr("振镜4")]
                    currentIndex: galvoCali.selectGalvoNumber
                    onActivated: root.selectGalvo(index)
                }
                KButton {
                    objectName: "addGalvoSet"
                    visible: false
                    text: qsTr("+")
                    ToolTip.text: qsTr("新增")
                    onClicked: root.openSmall("add")
                }
                KButton {
                    objectName: "removeGalvoSet"
                    visible: false
                    text: qsTr("-")
                    ToolTip.text: qsTr("删除")
                    onClicked: root.openSmall("remove")
                }
            }

            KButton {
                objectName: "adjustCaliFile"
                enabled: root.admin
                text: qsTr("调整校正文件...")
                onClicked: {
                    Dialogs.dialogOf(id_galvoCaliDialog).visible = true
                    root.closeWindow()
                }
            }

            KGroupBox {
                title: qsTr("细分比例")
                Layout.fillWidth: true
                GridLayout {
                    columns: 4
                    columnSpacing: 6
                    rowSpacing: 6
                    Label { text: qsTr("X:") }
                    KTextEdit {
                        objectName: "cali2ScaleX"
                        implicitWidth: 80
                        enabled: root.admin
                        displayText: String(galvoCali.cali2ScaleX)
                        onEditTextChanged: root.writeWhole("cali2ScaleX", editText)
                    }
                    Label { text: qsTr("    bit/mm") }
                    KButton {
                        objectName: "scaleXWindow"
                        enabled: root.admin
                        text: "..."
                        onClicked: root.openSmall("scaleX")
                    }
                    Label { text: qsTr("Y:") }
                    KTextEdit {
                        objectName: "cali2ScaleY"
                        implicitWidth: 80
                        enabled: root.admin
                        displayText: String(galvoCali.cali2ScaleY)
                        onEditTextChanged: root.writeWhole("cali2ScaleY", editText)
                    }
                    Label { text: qsTr("    bit/mm") }
                    KButton {
                        objectName: "scaleYWindow"
                        enabled: root.admin
                        text: "..."
                        onClicked: root.openSmall("scaleY")
                    }
                }
            }

            KGroupBox {
                title: qsTr("坐标")
                Layout.fillWidth: true
                GridLayout {
                    columns: 3
                    columnSpacing: 6
                    rowSpacing: 6
                    Label { text: qsTr("偏移X:") }
                    ParamField {
                        objectName: "xOffset"
                        prop: "xOffset"
                    }
                    Label { text: qsTr("mm") }
                    Label { text: qsTr("旋转:") }
                    ParamField {
                        objectName: "rotateAngle"
                        prop: "rotateAngle"
                    }
                    Label { text: qsTr("°") }
                    Label { text: qsTr("偏移Y:") }
                    ParamField {
                        objectName: "yOffset"
                        prop: "yOffset"
                    }
                    Label { text: qsTr("mm") }
                }
            }

            KGroupBox {
                title: qsTr("方向")
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 4
                    KCheckBox {
                        objectName: "galvoCaliRvx"
                        enabled: root.admin
                        text: qsTr("X轴反向")
                        checked: galvoCali.galvoCaliRvx
                        onToggled: galvoCali.galvoCaliRvx = checked
                    }
                    KCheckBox {
                        objectName: "galvoCaliSwt"
                        enabled: root.admin
                        text: qsTr("XY轴互换")
                        checked: galvoCali.galvoCaliSwt
                        onToggled: galvoCali.galvoCaliSwt = checked
                    }
                    KCheckBox {
                        objectName: "galvoCaliRvy"
                        enabled: root.admin
                        text: qsTr("Y轴反向")
                        checked: galvoCali.galvoCaliRvy
                        onToggled: galvoCali.galvoCaliRvy = checked
                    }
                    KButton {
                        objectName: "directionTest"
                        text: qsTr("方向测试")
                        onClicked: galvoCali.onBnClickGalvanometerDirectionTest()
                    }
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 8

            KGroupBox {
                title: qsTr("校正")
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 6
                    RowLayout {
                        KCheckBox {
                            objectName: "advanced"
                            enabled: root.admin
                            text: qsTr("进阶")
                            checked: root.advanced
                            onToggled: root.advanced = checked
                        }
                        Label { text: qsTr("焦距(5~5000):") }
                        ParamField {
                            objectName: "galvoCaliLf"
                            prop: "galvoCaliLf"
                        }
                        Label { text: qsTr("mm") }
                    }
                    CoefficientGroup {
                        title: qsTr("比例系数(0.5～1.5)")
                        base: "K"
                    }
                    CoefficientGroup {
                        title: qsTr("畸变系数(-5.0～5.0)")
                        base: "D"
                    }
                    CoefficientGroup {
                        title: qsTr("梯形系数(-0.1～0.1)")
                        base: "T"
                    }
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 8

            KGroupBox {
                title: qsTr("试刻参数")
                Layout.fillWidth: true
                GridLayout {
                    columns: 3
                    columnSpacing: 6
                    rowSpacing: 6
                    Label { text: qsTr("速度:") }
                    ParamField {
                        objectName: "caliTestSpeed"
                        prop: "caliTestSpeed"
                    }
                    Label { text: qsTr("mm/s") }
                    Label { text: qsTr("频率:") }
                    ParamField {
                        objectName: "caliTestFreq"
                        prop: "caliTestFreq"
                    }
                    Label { text: qsTr("kHz") }
                    Label { text: qsTr("能量:") }
                    ParamField {
                        objectName: "caliTestPower"
                        prop: "caliTestPower"
                    }
                    Label { text: qsTr("%") }
                    Label { text: qsTr("开光延时:") }
                    ParamField {
                        objectName: "caliTestlaserOnDelay"
                        prop: "caliTestlaserOnDelay"
                    }
                    Label { text: qsTr("us") }
                    Label { text: qsTr("关光延时:") }
                    ParamField {
                        objectName: "caliTestlaserOffDelay"
                        prop: "caliTestlaserOffDelay"
                    }
                    Label { text: qsTr("us") }
                    KCheckBox {
                        objectName: "caliTestChange"
                        Layout.columnSpan: 3
                        enabled: root.admin
                        text: qsTr("启用畸变试刻")
                        checked: galvoCali.caliTestChange
                        onToggled: galvoCali.caliTestChange = checked
                    }
                    Label { text: qsTr("形状:") }
                    KComboBox {
                        objectName: "caliTestShapeType"
                        Layout.columnSpan: 2
                        enabled: root.admin
                        model: [qsTr("圆形"), qsTr("矩形"), qsTr("十字")]
                        currentIndex: galvoCali.caliTestShapeType
                        onActivated: galvoCali.caliTestShapeType = index
                    }
                    Label { text: qsTr("直径:") }
                    ParamField {
                        objectName: "caliTestDiameter"
                        prop: "caliTestDiameter"
                    }
                    Label { text: qsTr("mm") }
                    Label { text: qsTr("次数:") }
                    ParamField {
                        objectName: "caliTestTimes"
                        prop: "caliTestTimes"
                    }
                    Item { implicitWidth: 1 }
                    Label { text: qsTr("跳转延时:") }
                    ParamField {
                        objectName: "caliTestJumpDelay"
                        prop: "caliTestJumpDelay"
                    }
                    Label { text: qsTr("us") }
                }
            }

            KButton {
                objectName: "caliTest"
                Layout.fillWidth: true
                enabled: root.admin
                text: galvoCali.testRunning ? qsTr("停止") : qsTr("试刻")
                onClicked: root.pressTest()
            }
            KButton {
                objectName: "applyGalvoCali"
                Layout.fillWidth: true
                enabled: !root.testing
                text: qsTr("应用")
                onClicked: {
                    galvoCali.saveGalvoCali()
                    galvoCali.setGalvoCaliParameter()
                }
            }
            KButton {
                objectName: "cancelGalvoCali"
                Layout.fillWidth: true
                text: qsTr("取消")
                onClicked: root.closeWindow()
            }
        }
    }

    // The small window: scale pages, or adding and removing a set.
    Rectangle {
        id: id_small
        objectName: "scaleWindow"
        property string page: "scaleX"
        readonly property bool scalePage: page === "scaleX" || page === "scaleY"

        visible: false
        anchors.centerIn: parent
        width: id_smallBody.implicitWidth + 30
        height: id_smallBody.implicitHeight + 30
        color: "#F0F0F0"
        border.color: "#A0A0A0"

        ColumnLayout {
            id: id_smallBody
            x: 15
            y: 15
            spacing: 8
            Label {
                objectName: "smallTitle"
                text: id_small.scalePage ? qsTr("缩放比例计算") : qsTr("增加/删除")
            }
            GridLayout {
                columns: 2
                columnSpacing: 6
                rowSpacing: 6
                visible: id_small.scalePage
                Label { text: qsTr("工作范围:") }
                Label {
                    objectName: "workRange"
                    text: String(galvoCali.galvoCaliRange)
                }
                Label { text: qsTr("实际长度:") }
                KTextEdit {
                    id: id_measured
                    objectName: "measuredLength"
                }
            }
            RowLayout {
                visible: !id_small.scalePage
                Label { text: id_small.page === "add" ? qsTr("增加参数:") : qsTr("删除参数:") }
                TextField {
                    id: id_added
                    objectName: "setName"
                    implicitWidth: 120
                    readOnly: id_small.page === "remove"
                    placeholderText: id_small.page === "remove" ? markSetting.galvoCaliName : ""
                }
            }
            RowLayout {
                KButton {
                    objectName: "smallOk"
                    text: qsTr("确定")
                    onClicked: root.confirmSmall()
                }
                KButton {
                    objectName: "smallCancel"
                    text: qsTr("取消")
                    onClicked: id_small.visible = false
                }
            }
        }
    }
}
