import QtQuick 2.15
import QtQuick.Controls 2.15
import "NumberText.js" as NumberText
import "DialogAccess.js" as Dialogs

// Left panel: the object list in processing order and the properties of the selection.
Item {
    id: root

    objectName: "mainLeft"
    width: 250

    // The lists once per change, not once per row.
    readonly property var types: markAction.orderType
    readonly property var selects: markAction.orderSelect
    readonly property int page: markAction.selectModel
    readonly property var formats: ["QRCode", "Aztec", "Codabar", "Code39", "Code93", "Code128", "DataMatrix",
        "EAN-8", "EAN-13", "ITF", "PDF417", "UPC-A", "UPC-E"]
    readonly property var alignNames: [qsTr("左下"), qsTr("中下"), qsTr("右下"), qsTr("左中"), qsTr("中心"),
        qsTr("右中"), qsTr("左上"), qsTr("中上"), qsTr("右上")]

    function round3(v) { return Math.round(v * 1000) / 1000 }

    function openDialog(loader) {
        var dialog = Dialogs.dialogOf(loader)
        if (dialog)
            dialog.visible = true
    }

    // The datum point of a box (y up): 0 top left … 8 bottom right.
    function datumPoint(box) {
        var d = Math.max(0, Math.min(8, markSetting.datum | 0))
        var col = d % 3
        var row = Math.floor(d / 3)
        return Qt.point(box.x + box.width * col / 2, box.y + box.height * (2 - row) / 2)
    }

    function refresh() {
        var box = actionDispatch.getSelectedBox()
        var p = datumPoint(box)
        id_x.editText = String(round3(p.x))
        id_y.editText = String(round3(p.y))
        id_w.editText = String(round3(box.width))
        id_h.editText = String(round3(box.height))
    }

    // A size that is not a positive number would scale the selection to nothing; a zero
    // side of the box keeps its factor 1 whatever its field says.
    function sizeAccepted(value, side) {
        return value !== undefined && (value > 0 || side === 0)
    }

    function apply() {
        var box = actionDispatch.getSelectedBox()
        var w = NumberText.real(id_w.editText)
        var h = NumberText.real(id_h.editText)
        if (!sizeAccepted(w, box.width) || !sizeAccepted(h, box.height)) {
            workParamSettings.myInformation(qsTr("宽度和高度必须为正数"))
            return
        }
        var x = NumberText.real(id_x.editText)
        var y = NumberText.real(id_y.editText)
        x = x === undefined ? 0 : x
        y = y === undefined ? 0 : y
        if (page === 12)
            markAction.settingCode()
        else if (page === 8)
            markAction.settingImage()
        else if (page === 9)
            markAction.settingHatch()
        else if (page === 10)
            markAction.settingText()
        else if (page === 11) {
            workParamSettings.fRadiusRectangleX = x
            workParamSettings.fRadiusRectangleY = y
            workParamSettings.fRadiusRectangleWidth = w
            workParamSettings.fRadiusRectangleHeight = h
            markAction.setRadiusRectangleParam()
        }
        box = actionDispatch.getSelectedBox()
        var p = datumPoint(box)
        var sx = box.width === 0 ? 1 : w / box.width
        var sy = box.height === 0 ? 1 : h / box.height
        if (page === 4)
            sy = sx
        actionDispatch.scaleSelected(p, sx, sy)
        actionDispatch.tanslateSelected(x - p.x, y - p.y)
        drawingView.selectedCount = 0
        if (workParamSettings.nCyLineCount <= 0)
            workParamSettings.nCyLineCount = 1
    }

    Connections {
        target: markAction
        function onUpdateList() { root.refresh() }
    }

    Rectangle {
        anchors.fill: parent
        color: styleWindow.strWindowStyleColor1
    }

    Flickable {
        objectName: "leftFlick"
        anchors.fill: parent
        contentWidth: width
        contentHeight: id_column.implicitHeight + 10
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: id_column
            x: 4
            y: 4
            width: root.width - 8
            spacing: 6

            KGroupBox {
                objectName: "objectList"
                title: qsTr("对象列表栏")
                width: parent.width

                Column {
                    width: parent.width
                    spacing: 2

                    Row {
                        Label { width: 60; text: qsTr("序号"); font.bold: true }
                        Label { width: 150; text: qsTr("类型"); font.bold: true }
                    }

                    ListView {
                        id: id_list
                        objectName: "orderList"
                        width: parent.width
                        height: 150
                        clip: true
                        model: markAction.modelEntities
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {}

                        delegate: Rectangle {
                            objectName: "row" + (index + 1)
                            width: id_list.width
                            height: 20
                            visible: index < root.types.length
                            color: root.selects[index] === true ? "#99ccff" : "transparent"

                            Row {
                                Text { width: 60; text: String(index + 1) }
                                Text { width: 150; text: root.types[index] === undefined ? "" : root.types[index] }
                            }

                            MouseArea {
                                anchors.fill: parent
                                acceptedButtons: Qt.LeftButton | Qt.RightButton
                                onClicked: {
                                    if (mouse.button === Qt.RightButton) {
                                        id_menu.row = index + 1
                                        id_menu.popup()
                                    } else {
                                        markAction.orderSetSelected(index + 1, root.selects[index] !== true)
                                    }
                                }
                            }
                        }
                    }
                }
            }

            KMenu {
                id: id_menu
                objectName: "orderMenu"
                property int row: 0
                readonly property bool many: markAction.modelEntities > 2

                MenuItem { objectName: "menuRow"; text: qsTr("序号") + " " + id_menu.row; enabled: false }
                MenuItem { objectName: "menuUp"; text: qsTr("次序上移"); onTriggered: markAction.orderMoveUp(id_menu.row) }
                MenuItem { objectName: "menuDown"; text: qsTr("次序下移"); onTriggered: markAction.orderMoveDown(id_menu.row) }
                MenuItem { objectName: "menuTop"; text: qsTr("移到最上"); visible: id_menu.many
                    height: visible ? implicitHeight : 0; onTriggered: markAction.orderMoveTop(id_menu.row) }
                MenuItem { objectName: "menuBottom"; text: qsTr("移到最下"); visible: id_menu.many
                    height: visible ? implicitHeight : 0; onTriggered: markAction.orderMoveBottom(id_menu.row) }
            }

            KGroupBox {
                objectName: "propertyPanel"
                title: qsTr("对象属性栏")
                width: parent.width
                enabled: markAction.sortedSelected > 0

                Column {
                    spacing: 6

                    Grid {
                        columns: 2
                        columnSpacing: 10
                        rowSpacing: 6
                        leftPadding: 20

                        Label { text: qsTr("位置") }
                        Label { text: qsTr("尺寸[毫米]") }
                        KTextInput { id: id_x; objectName: "posX"; caption.text: "X"; implicitWidth: 85 }
                        KTextInput { id: id_w; objectName: "sizeW"; implicitWidth: 85 }
                        KTextInput { id: id_y; objectName: "posY"; caption.text: "Y"; implicitWidth: 85 }
                        KTextInput { id: id_h; objectName: "sizeH"; implicitWidth: 85 }
                    }

                    Row {
                        spacing: 8

                        KButton {
                            objectName: "datumButton"
                            text: qsTr("坐标基准")
                            onClicked: root.openDialog(typeof id_DatumSettingDialog === "undefined" ? null : id_DatumSettingDialog)
                        }
                        Grid {
                            objectName: "datumGrid"
                            anchors.verticalCenter: parent.verticalCenter
                            columns: 3
                            spacing: 2
                            Repeater {
                                model: 9
                                Rectangle {
                                    width: 6
                                    height: 6
                                    border.color: "black"
                                    color: markSetting.datum === index ? "black" : "white"
                                }
                            }
                        }
                        KButton {
                            objectName: "arrayButton"
                            text: qsTr("阵列")
                            onClicked: root.openDialog(typeof id_regularArray === "undefined" ? null : id_regularArray)
                        }
                    }

                    // The page of the one selected entity.
                    Column {
                        objectName: "circlePage"
                        visible: root.page === 4
                        spacing: 6
                        KFieldColumn {
                            KTextInput {
                                objectName: "diameter"
                                caption.text: qsTr("直径")
                                implicitWidth: 85
                                displayText: id_w.editText
                                onEditTextChanged: {
                                    if (editText !== id_w.editText) {
                                        id_w.editText = editText
                                        id_h.editText = editText
                                    }
                                }
                            }
                        }
                        KButton { objectName: "circleReverse"; text: qsTr("反向"); onClicked: actionDispatch.reverseSelected() }
                    }

                    Column {
                        objectName: "ellipsePage"
                        visible: root.page === 5
                        spacing: 6
                        KFieldColumn {
                            KTextInput {
                                objectName: "startAngle"
                                caption.text: qsTr("起始角")
                                implicitWidth: 85
                                displayText: String(markAction.ellipseParameterStartAngle)
                                onEditTextChanged: {
                                    var v = NumberText.real(editText)
                                    if (v !== undefined && v !== markAction.ellipseParameterStartAngle)
                                        markAction.ellipseParameterStartAngle = v
                                }
                            }
                            KTextInput {
                                objectName: "endAngle"
                                caption.text: qsTr("终止角")
                                implicitWidth: 85
                                displayText: String(markAction.ellipseParameterEndAngle)
                                onEditTextChanged: {
                                    var v = NumberText.real(editText)
                                    if (v !== undefined && v !== markAction.ellipseParameterEndAngle)
                                        markAction.ellipseParameterEndAngle = v
                                }
                            }
                        }
                        KButton { objectName: "ellipseReverse"; text: qsTr("反向"); onClicked: actionDispatch.reverseSelected() }
                    }

                    Column {
                        objectName: "imagePage"
                        visible: root.page === 8
                        spacing: 6
                        KCheckBox { objectName: "imageFixed"; text: qsTr("固定DPI"); checked: markAction.imageFixed
                            onToggled: markAction.imageFixed = checked }
                        KFieldColumn {
                            KTextInput {
                                objectName: "horiRes"
                                caption.text: qsTr("水平DPI")
                                implicitWidth: 85
                                displayText: String(markAction.imageHoriRes)
                                onEditTextChanged: {
                                    var v = NumberText.real(editText)
                                    if (v !== undefined && v !== markAction.imageHoriRes)
                                        markAction.imageHoriRes = v
                                }
                            }
                            KTextInput {
                                objectName: "vertRes"
                                caption.text: qsTr("垂直DPI")
                                implicitWidth: 85
                                displayText: String(markAction.imageVertRes)
                                onEditTextChanged: {
                                    var v = NumberText.real(editText)
                                    if (v !== undefined && v !== markAction.imageVertRes)
                                        markAction.imageVertRes = v
                                }
                            }
                        }
                        Row {
                            spacing: 8
                            Label { text: qsTr("位图"); anchors.verticalCenter: parent.verticalCenter }
                            KButton { objectName: "imageMore"; text: qsTr("扩展")
                                onClicked: root.openDialog(typeof id_imageSettingDialog === "undefined" ? null : id_imageSettingDialog) }
                        }
                        Row {
                            spacing: 8
                            Label { text: qsTr("扫描模式"); anchors.verticalCenter: parent.verticalCenter }
                            KButton { objectName: "scanMore"; text: qsTr("扩展")
                                onClicked: root.openDialog(typeof id_imageSettingDialog2 === "undefined" ? null : id_imageSettingDialog2) }
                        }
                    }

                    Column {
                        objectName: "hatchPage"
                        visible: root.page === 9
                        KButton { objectName: "hatchOpen"; text: qsTr("填充")
                            onClicked: root.openDialog(typeof id_drawHatchDialog === "undefined" ? null : id_drawHatchDialog) }
                    }

                    // Captions above the fields: the panel is too narrow for them beside.
                    Column {
                        objectName: "textPage"
                        visible: root.page === 10
                        spacing: 2
                        Label { text: qsTr("内容 :") }
                        KTextInput {
                            objectName: "fontStr"
                            implicitWidth: 200
                            displayText: markAction.fontStr
                            onEditTextChanged: if (editText !== markAction.fontStr) markAction.fontStr = editText
                        }
                        // A typed family name: the system's list holds names wider than the panel.
                        Label { text: qsTr("字体 :") }
                        KTextInput {
                            objectName: "fontFamily"
                            implicitWidth: 200
                            displayText: markAction.fontFamily
                            onEditTextChanged: if (editText !== markAction.fontFamily) markAction.fontFamily = editText
                        }
                        Label { text: qsTr("高度(mm):") }
                        KTextInput {
                            objectName: "fontHeight"
                            implicitWidth: 85
                            displayText: String(markAction.fontHeight)
                            onEditTextChanged: {
                                var v = NumberText.real(editText)
                                if (v !== undefined && v !== markAction.fontHeight)
                                    markAction.fontHeight = v
                            }
                        }
                        Label { text: qsTr("对齐:") }
                        KComboBox {
                            objectName: "fontAlign"
                            model: root.alignNames
                            currentIndex: Math.max(0, Math.min(8, markAction.fontAlign))
                            onActivated: markAction.fontAlign = currentIndex
                        }
                        Label { text: qsTr("字间距:") }
                        KTextInput {
                            objectName: "fontSpacing"
                            implicitWidth: 85
                            displayText: String(markAction.fontSpacing)
                            onEditTextChanged: {
                                var v = NumberText.real(editText)
                                if (v !== undefined && v >= 0 && v <= 3 && v !== markAction.fontSpacing)
                                    markAction.fontSpacing = v
                            }
                        }
                    }

                    KFieldColumn {
                        objectName: "rectanglePage"
                        visible: root.page === 11
                        KTextInput {
                            objectName: "cornerRadius"
                            caption.text: qsTr("圆角半径:")
                            implicitWidth: 85
                            displayText: String(workParamSettings.fRadius)
                            onEditTextChanged: {
                                var v = NumberText.real(editText)
                                if (v !== undefined && v !== workParamSettings.fRadius)
                                    workParamSettings.fRadius = v
                            }
                        }
                    }

                    KFieldColumn {
                        objectName: "barcodePage"
                        visible: root.page === 12
                        KTextInput {
                            objectName: "codeStr"
                            caption.text: qsTr("内容 :")
                            implicitWidth: 120
                            displayText: markAction.codeStr
                            onEditTextChanged: if (editText !== markAction.codeStr) markAction.codeStr = editText
                        }
                        KComboBox {
                            objectName: "codeFormat"
                            caption.text: qsTr("格式 :")
                            model: root.formats
                            currentIndex: Math.max(0, find(markAction.codeFormat))
                            onActivated: markAction.codeFormat = currentText
                        }
                        KButton { objectName: "codeHatch"; text: qsTr("填充")
                            onClicked: root.openDialog(typeof id_drawHatchDialog === "undefined" ? null : id_drawHatchDialog) }
                    }

                    Row {
                        spacing: 8
                        KButton { objectName: "apply"; text: qsTr("应用"); onClicked: root.apply() }
                        // Both centre lines of the selection on those of its box: two edits.
                        KButton {
                            objectName: "centreAlign"
                            text: qsTr("居中对齐")
                            onClicked: {
                                actionDispatch.alignToVertical()
                                actionDispatch.alignToHorizontal()
                                markAction.updateList()
                            }
                        }
                    }
                }
            }
        }
    }
}
