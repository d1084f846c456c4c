import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText
import "DialogAccess.js" as Dialogs

// The camera window: the live image with its navigation, the recognition kind and sizes, the
// image settings, the camera geometry and the moves between camera and galvo. The settings
// panel is for administrators; the view, its menu and the buttons serve everyone.
KWindow2 {
    id: root

    objectName: "visionViewDialog"
    title: qsTr("相机")
    width: 1000
    height: 600

    // Click-to-move of the context menu, off at first.
    property bool clickMoves: false
    property point dragFrom: Qt.point(0, 0)

    onVisibleChanged: {
        if (visible)
            id_tabs.currentIndex = 0
    }

    function writeReal(target, prop, text) {
        var v = NumberText.real(text)
        if (v !== undefined)
            target[prop] = v
        return v
    }
    function writeWhole(target, prop, text) {
        var v = NumberText.whole(text)
        if (v !== undefined)
            target[prop] = v
        return v
    }
    // The machine move that brings a clicked image point to the image centre (y up).
    function clickOffset(viewX, viewY) {
        var pt = visionView.screenToWorld(Qt.point(viewX, viewY))
        return Qt.point((pt.x - visionView.imgWidth * 0.5) / visionView.pixelsPerMM,
                        (pt.y + visionView.imgHeight * 0.5) / visionView.pixelsPerMM)
    }
    function clickMove(viewX, viewY) {
        var d = clickOffset(viewX, viewY)
        userCardManager.moveStep(0, 0, d.x)
        userCardManager.moveStep(1, 0, d.y)
    }
    function testMark() {
        if (!galvoCali.testRunning) {
            galvoCali.caliTestStop = false
            galvoCali.onClickedCali2Start()
            galvoCali.testName = qsTr("停止")
        } else {
            galvoCali.testName = qsTr("试刻")
            galvoCali.caliTestStop = true
        }
        cameraOperat.getCurrentPos()
    }

    Timer {
        objectName: "visionRepaint"
        interval: 100
        repeat: true
        running: root.visible
        onTriggered: visionView.update()
    }

    // A slider over one numeric property: it shows the property, clamps it into its range and
    // writes every change back.
    component PropSlider: RowLayout {
        id: id_ps
        property var target
        property string prop
        property real from: 0
        property real to: 1
        property real shown: 1 // the label shows value x shown
        property int decimals: 0
        property alias caption: id_psCaption.text
        property alias slider: id_psSlider
        signal written(real value)
        readonly property real bound: target ? Number(target[prop]) : 0

        function clampBack() {
            if (!target)
                return
            var v = bound
            var c = Math.min(to, Math.max(from, isFinite(v) ? v : from))
            if (c !== v) {
                target[prop] = c
                written(c)
            }
        }
        onBoundChanged: Qt.callLater(clampBack)
        Component.onCompleted: clampBack()
        spacing: 4

        Label {
            id: id_psCaption
            Layout.minimumWidth: Math.max(62, implicitWidth)
        }
        Slider {
            id: id_psSlider
            objectName: id_ps.objectName + "Slider"
            from: id_ps.from
            to: id_ps.to
            value: id_ps.bound
            Layout.preferredWidth: 140
            // A value clamped from outside the range is written back by clampBack.
            onValueChanged: {
                if (id_ps.target && id_ps.bound >= from && id_ps.bound <= to && id_ps.bound !== value) {
                    id_ps.target[id_ps.prop] = value
                    id_ps.written(value)
                }
            }
        }
        Label {
            text: (id_psSlider.value * id_ps.shown).toFixed(id_ps.decimals) + "%"
            Layout.preferredWidth: 50
        }
    }

    // A caption, a numeric field and a unit.
    component NumberRow: RowLayout {
        id: id_nr
        property alias caption: id_nrCaption.text
        property alias unit: id_nrUnit.text
        property alias field: id_nrField
        property int fieldWidth: 100
        property string value
        signal edited(string text)
        spacing: 4
        // Captions line up at 90; a longer one (other languages) takes what it needs.
        Label {
            id: id_nrCaption
            Layout.preferredWidth: Math.max(90, implicitWidth)
        }
        TextField {
            id: id_nrField
            objectName: id_nr.objectName + "Field"
            text: id_nr.value
            selectByMouse: true
            Layout.preferredWidth: id_nr.fieldWidth
            onEditingFinished: id_nr.edited(text)
        }
        Label { id: id_nrUnit }
    }

    Item {
        id: id_settings
        objectName: "visionSettings"
        x: 5
        y: 5
        width: 310
        height: root.height - 10
        enabled: adminLogin.users[0] === true

        TabBar {
            id: id_tabs
            objectName: "visionTabs"
            width: parent.width
            TabButton { text: qsTr("基本参数") }
            TabButton { text: qsTr("高级参数") }
        }

        StackLayout {
            y: id_tabs.height + 4
            width: parent.width
            height: parent.height - id_tabs.height - 4
            currentIndex: id_tabs.currentIndex

            // Basic settings.
            ScrollView {
                objectName: "basicTab"
                clip: true
                contentWidth: availableWidth

                ColumnLayout {
                    width: 300
                    spacing: 6

                    Rectangle {
                        id: id_contourBox
                        objectName: "contourBox"
                        color: "black"
                        Layout.preferredWidth: 160
                        Layout.preferredHeight: 160
                        Layout.alignment: Qt.AlignHCenter
                        Component.onCompleted: {
                            contourView.parent = id_contourBox
                            contourView.anchors.fill = id_contourBox
                        }
                        Component.onDestruction: {
                            if (contourView.parent === id_contourBox) {
                                contourView.anchors.fill = undefined
                                contourView.parent = null
                            }
                        }
                    }

                    KGroupBox {
                        title: qsTr("识别方式")
                        Layout.fillWidth: true
                        GridLayout {
                            columns: 2
                            Repeater {
                                model: [qsTr("圆"), qsTr("十字"), qsTr("模型"), qsTr("图像中心"), qsTr("线")]
                                delegate: KRadioButton {
                                    objectName: "kind" + index
                                    text: modelData
                                    checked: visionView.typeIndex === index
                                    onClicked: {
                                        visionView.typeIndex = index
                                        if (visionView.typeIndex === 2 && visionProxy.visionType === 0
                                                && id_models.currentIndex >= 0)
                                            contourView.currentName = id_models.currentText
                                    }
                                }
                            }
                        }
                    }

                    RowLayout {
                        visible: visionView.typeIndex === 2 || visionView.typeIndex === 4
                        spacing: 4
                        Label { text: qsTr("当前模板名:") }
                        ComboBox {
                            id: id_models
                            objectName: "modelCombo"
                            model: contourView.contourNames
                            enabled: visionView.typeIndex === 2
                            currentIndex: contourView.contourNames.indexOf(contourView.currentName)
                            Layout.preferredWidth: 150
                            onActivated: contourView.currentName = currentText
                        }
                    }
                    RowLayout {
                        visible: visionView.typeIndex === 2 || visionView.typeIndex === 4
                        spacing: 6
                        KButton {
                            objectName: "removeModel"
                            text: qsTr("删除当前模型")
                            onClicked: {
                                contourView.removeModel(contourView.currentName)
                                var n = contourView.contourNames.length
                                id_models.currentIndex = Math.min(Math.max(id_models.currentIndex, 0), n - 1)
                            }
                        }
                        KButton {
                            objectName: "createModelOfKind"
                            visible: visionView.typeIndex === 2
                            text: qsTr("创建新模型")
                            onClicked: visionView.createModel()
                        }
                    }

                    NumberRow {
                        objectName: "diameter"
                        visible: visionView.typeIndex === 0 || visionView.typeIndex === 3
                        caption: qsTr("直径: ")
                        unit: qsTr("mm")
                        value: String(id_mainWindow.round(visionView.cmRadius * 2))
                        onEdited: {
                            var v = NumberText.real(text)
                            if (v !== undefined)
                                visionView.cmRadius = v / 2
                        }
                    }
                    NumberRow {
                        objectName: "crossLength"
                        visible: visionView.typeIndex === 1
                        caption: qsTr("长度: ")
                        unit: qsTr("mm")
                        value: String(id_mainWindow.round(visionView.crossSize))
                        onEdited: root.writeReal(visionView, "crossSize", text)
                    }
                    NumberRow {
                        objectName: "crossWidth"
                        visible: visionView.typeIndex === 1
                        caption: qsTr("线宽: ")
                        unit: qsTr("mm")
                        value: String(id_mainWindow.round(visionView.lineWidth))
                        onEdited: root.writeReal(visionView, "lineWidth", text)
                    }

                    RowLayout {
                        spacing: 6
                        KButton {
                            objectName: "locatorSettings"
                            text: qsTr("识别参数")
                            onClicked: Dialogs.dialogOf(id_locatorAttributeDialog).openWindow()
                        }
                        KButton {
                            objectName: "createModel"
                            text: qsTr("创建新模型")
                            onClicked: visionView.createModel()
                        }
                    }

                    KGroupBox {
                        title: qsTr("视频图像参数")
                        Layout.fillWidth: true
                        ColumnLayout {
                            spacing: 2
                            PropSlider {
                                objectName: "tolerance"
                                caption: qsTr("容差")
                                target: visionView
                                prop: "tolerance"
                                from: 0
                                to: 100
                            }
                            PropSlider {
                                id: id_exposure
                                objectName: "exposure"
                                caption: qsTr("曝光")
                                target: visionView
                                prop: "exposure"
                                from: 0
                                to: 1
                                shown: 100
                                onWritten: visionView.setExposure(value)
                            }
                            PropSlider {
                                objectName: "gamma"
                                caption: qsTr("伽马")
                                target: visionView
                                prop: "gamma"
                                from: 0.1
                                to: 10
                                shown: 10
                            }
                            PropSlider {
                                id: id_rangeW
                                objectName: "rangeW"
                                caption: qsTr("横")
                                target: visionView
                                prop: "rangeW"
                                from: 0.1
                                to: 1
                                shown: 100
                            }
                            PropSlider {
                                id: id_rangeH
                                objectName: "rangeH"
                                caption: qsTr("竖")
                                target: visionView
                                prop: "rangeH"
                                from: 0.1
                                to: 1
                                shown: 100
                            }
                            PropSlider {
                                objectName: "light1"
                                caption: qsTr("外部光源1")
                                target: extendedParameter
                                prop: "powerLight"
                                from: 0
                                to: 100
                                onWritten: cameraOperat.setPowerLight(1, Math.round(value))
                            }
                        }
                    }
                }
            }

            // Advanced settings.
            ScrollView {
                objectName: "advancedTab"
                clip: true
                contentWidth: availableWidth

                ColumnLayout {
                    width: 300
                    spacing: 6

                    NumberRow {
                        objectName: "cameraRotation"
                        caption: qsTr("相机旋转: ")
                        unit: qsTr("°")
                        value: String(visionView.rotation)
                        onEdited: root.writeReal(visionView, "rotation", text)
                    }
                    RowLayout {
                        spacing: 10
                        KCheckBox {
                            objectName: "mirrorX"
                            text: qsTr("水平镜像")
                            checked: visionView.mirrorX
                            onToggled: visionView.mirrorX = checked
                        }
                        KCheckBox {
                            objectName: "mirrorY"
                            text: qsTr("垂直镜像")
                            checked: visionView.mirrorY
                            onToggled: visionView.mirrorY = checked
                        }
                    }
                    // A new make takes effect at once: the camera is bound anew. The box has a
                    // line of its own: with its caption it is wider than the panel.
                    ColumnLayout {
                        spacing: 2
                        Label { text: qsTr("相机品牌: ") }
                        KComboBox {
                            id: cameraMakeBox
                            objectName: "cameraMake"
                            model: [qsTr("海康"), "The Imaging Source", qsTr("大恒")]
                            currentIndex: visionView.cameraTypeIndex
                            // As wide as the longest make, with room for the drop-down arrow.
                            TextMetrics { id: makeWidth; font: cameraMakeBox.font; text: "The Imaging Source" }
                            Layout.preferredWidth: Math.max(170, makeWidth.advanceWidth + cameraMakeBox.indicator.width
                                                                 + cameraMakeBox.leftPadding + cameraMakeBox.rightPadding + 8)
                            onActivated: {
                                if (index === visionView.cameraTypeIndex)
                                    return
                                visionView.cameraTypeIndex = index
                                visionView.reconnect()
                            }
                        }
                    }
                    KCheckBox {
                        objectName: "modelByHexsight"
                        text: qsTr("HexSight建模")
                        checked: visionView.byHexsight
                        onToggled: visionView.byHexsight = checked
                    }
                    KGroupBox {
                        title: qsTr("相机分辨率")
                        Layout.fillWidth: true
                        ColumnLayout {
                            NumberRow {
                                objectName: "imgWidth"
                                caption: qsTr("图像宽度:")
                                value: String(visionView.imgWidth)
                                onEdited: root.writeWhole(visionView, "imgWidth", text)
                            }
                            NumberRow {
                                objectName: "imgHeight"
                                caption: qsTr("图像高度:")
                                value: String(visionView.imgHeight)
                                onEdited: root.writeWhole(visionView, "imgHeight", text)
                            }
                        }
                    }
                    NumberRow {
                        objectName: "pixelRatio"
                        caption: qsTr("像素比: ")
                        unit: qsTr("pix/mm")
                        value: String(id_mainWindow.round(visionView.pixelsPerMM))
                        onEdited: {
                            var v = root.writeReal(visionView, "pixelsPerMM", text)
                            if (v !== undefined)
                                cameraOperat.fPixelsPerMMT = v
                        }
                    }
                    NumberRow {
                        objectName: "offsetX"
                        caption: qsTr("X偏移: ")
                        unit: qsTr("mm")
                        value: String(id_mainWindow.round(extendedParameter.fOffsetX))
                        onEdited: {
                            var v = root.writeReal(extendedParameter, "fOffsetX", text)
                            if (v !== undefined)
                                visionView.offsetX = v
                        }
                    }
                    NumberRow {
                        objectName: "offsetY"
                        caption: qsTr("Y偏移: ")
                        unit: qsTr("mm")
                        value: String(id_mainWindow.round(extendedParameter.fOffsetY))
                        onEdited: {
                            var v = root.writeReal(extendedParameter, "fOffsetY", text)
                            if (v !== undefined)
                                visionView.offsetY = v
                        }
                    }
                    NumberRow {
                        objectName: "stableTime"
                        caption: qsTr("平台稳定时间: ")
                        unit: qsTr("ms")
                        value: String(extendedParameter.cameraStableTime)
                        onEdited: root.writeReal(extendedParameter, "cameraStableTime", text)
                    }
                    NumberRow {
                        objectName: "recogTime"
                        caption: qsTr("图像识别时间: ")
                        unit: qsTr("ms")
                        value: String(extendedParameter.recogTime)
                        onEdited: root.writeReal(extendedParameter, "recogTime", text)
                    }
                    RowLayout {
                        spacing: 4
                        NumberRow {
                            objectName: "cameraHeight"
                            caption: qsTr("清晰位置: ")
                            fieldWidth: 60
                            value: String(id_mainWindow.round(visionView.cameraHeight))
                            onEdited: root.writeReal(visionView, "cameraHeight", text)
                        }
                        KButton {
                            objectName: "takeHeight"
                            text: qsTr("获取当前")
                            onClicked: visionView.cameraHeight = Number(userCardManager.zPos[0])
                        }
                    }
                    GridLayout {
                        columns: 2
                        KButton {
                            objectName: "calcPixelRatio"
                            text: qsTr("计算像素比")
                            onClicked: cameraOperat.calcPixelRatio()
                        }
                        KButton {
                            objectName: "calcOffset"
                            text: qsTr("计算偏移量")
                            onClicked: cameraOperat.calcOBSC_Postion()
                        }
                        KButton {
                            objectName: "currentPos"
                            text: qsTr("获取当前位置")
                            onClicked: cameraOperat.getCurrentPos()
                        }
                        KCheckBox {
                            objectName: "verticalTest"
                            text: qsTr("纵向测试")
                            checked: cameraOperat.bVerticalTest
                            onToggled: cameraOperat.bVerticalTest = checked
                        }
                    }
                    // The camera offsets of the stations, relative to the zero point. "获取"
                    // takes the current position for the platform in use, so the other
                    // platform's boxes are typed only.
                    KGroupBox {
                        objectName: "stationOffsets"
                        title: qsTr("工位偏移")
                        Layout.fillWidth: true
                        ColumnLayout {
                            spacing: 4
                            Repeater {
                                model: 8
                                delegate: KGroupBox {
                                    readonly property int plat: index < 4 ? 1 : 2
                                    readonly property int station: index % 4 + 1
                                    readonly property string xName: "fOffsetX" + (index + 1)
                                    readonly property string yName: "fOffsetY" + (index + 1)
                                    objectName: "station" + (index + 1)
                                    title: qsTr("平台%1-%2号工位偏移").arg(plat).arg(station)
                                    Layout.fillWidth: true
                                    RowLayout {
                                        spacing: 4
                                        Label { text: "X" }
                                        TextField {
                                            objectName: "station" + (index + 1) + "X"
                                            text: String(id_mainWindow.round(extendedParameter[xName]))
                                            selectByMouse: true
                                            Layout.preferredWidth: 64
                                            onEditingFinished: root.writeReal(extendedParameter, xName, text)
                                        }
                                        Label { text: "Y" }
                                        TextField {
                                            objectName: "station" + (index + 1) + "Y"
                                            text: String(id_mainWindow.round(extendedParameter[yName]))
                                            selectByMouse: true
                                            Layout.preferredWidth: 64
                                            onEditingFinished: root.writeReal(extendedParameter, yName, text)
                                        }
                                        KButton {
                                            objectName: "station" + (index + 1) + "Take"
                                            text: qsTr("获取")
                                            enabled: extendedParameter.currentPlatform === plat - 1
                                            onClicked: cameraOperat.calcOBSC_Postion(station)
                                        }
                                    }
                                }
                            }
                        }
                    }
                    // A point of the drawing (from the zero point) to bring the platform or the
                    // camera of the current station to.
                    KGroupBox {
                        objectName: "moveToPoint"
                        title: qsTr("定点移动")
                        Layout.fillWidth: true
                        ColumnLayout {
                            spacing: 4
                            RowLayout {
                                spacing: 4
                                Label { text: "X" }
                                TextField {
                                    objectName: "moveToPointX"
                                    text: String(id_mainWindow.round(cameraOperat.moveToPointX))
                                    selectByMouse: true
                                    Layout.preferredWidth: 80
                                    onEditingFinished: root.writeReal(cameraOperat, "moveToPointX", text)
                                }
                                Label { text: "Y" }
                                TextField {
                                    objectName: "moveToPointY"
                                    text: String(id_mainWindow.round(cameraOperat.moveToPointY))
                                    selectByMouse: true
                                    Layout.preferredWidth: 80
                                    onEditingFinished: root.writeReal(cameraOperat, "moveToPointY", text)
                                }
                            }
                            KButton {
                                objectName: "movePlatToPoint"
                                text: qsTr("移动平台到此位置")
                                onClicked: cameraOperat.movePlatToCurPos()
                            }
                            KButton {
                                objectName: "moveCameraToPoint"
                                text: qsTr("移动相机到此位置")
                                onClicked: cameraOperat.moveCCDToCurPos()
                            }
                        }
                    }
                    RowLayout {
                        spacing: 4
                        Label { text: qsTr("试刻图形") }
                        KComboBox {
                            objectName: "testShape"
                            model: [qsTr("圆形"), qsTr("矩形"), qsTr("十字")]
                            currentIndex: galvoCali.caliTestShapeType
                            Layout.preferredWidth: Math.max(90, implicitWidth)
                            onActivated: galvoCali.caliTestShapeType = index
                        }
                        KButton {
                            objectName: "testMark"
                            text: galvoCali.testRunning ? qsTr("停止") : qsTr("试刻")
                            onClicked: root.testMark()
                        }
                    }
                }
            }
        }
    }

    // The camera view.
    Rectangle {
        id: id_view
        objectName: "cameraArea"
        x: 315
        y: 5
        width: 680
        height: 500
        color: "black"
        clip: true

        Component.onCompleted: {
            visionView.parent = id_view
            visionView.anchors.fill = id_view
            visionView.fillColor = "transparent"
            visionView.fitAll()
        }
        Component.onDestruction: {
            if (visionView.parent === id_view) {
                visionView.anchors.fill = undefined
                visionView.parent = null
            }
        }

        MouseArea {
            id: id_mouse
            objectName: "cameraMouse"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
            onPressed: {
                id_menu.close()
                var p = mapToItem(visionView, mouse.x, mouse.y)
                if (mouse.button === Qt.RightButton) {
                    id_menu.popup()
                } else if (mouse.button === Qt.MiddleButton) {
                    root.dragFrom = Qt.point(mouse.x, mouse.y)
                } else if (mouse.button === Qt.LeftButton && root.clickMoves) {
                    root.clickMove(p.x, p.y)
                }
            }
            onPositionChanged: {
                if (!(mouse.buttons & Qt.MiddleButton))
                    return
                visionView.pan(Qt.point(mouse.x - root.dragFrom.x, mouse.y - root.dragFrom.y))
                root.dragFrom = Qt.point(mouse.x, mouse.y)
            }
            onWheel: {
                var p = mapToItem(visionView, wheel.x, wheel.y)
                if (wheel.angleDelta.y < 0)
                    visionView.zoomOut(p)
                else
                    visionView.zoomIn(p)
            }
        }

        KMenu {
            id: id_menu
            objectName: "cameraMenu"
            MenuItem {
                objectName: "menuClickMove"
                text: qsTr("点击图像移动平台")
                checkable: true
                checked: root.clickMoves
                onTriggered: root.clickMoves = checked
            }
            MenuItem {
                objectName: "menuRuler"
                text: qsTr("显示刻度尺")
                checkable: true
                checked: visionView.hasRuler
                onTriggered: visionView.hasRuler = checked
            }
            MenuItem {
                objectName: "menuContours"
                text: qsTr("   使用图像轮廓生成图形")
                onTriggered: visionView.genContours()
            }
            MenuItem {
                objectName: "menuVisionInfo"
                text: qsTr("显示定位结果参数")
                checkable: true
                checked: visionView.showVisionInfo
                onTriggered: visionView.showVisionInfo = checked
            }
        }
    }

    // The button row under the view.
    GridLayout {
        x: 315
        y: 512
        width: 680
        columns: 5
        columnSpacing: 6
        rowSpacing: 6

        KButton {
            objectName: "reconnect"
            text: qsTr("相机重连")
            Layout.fillWidth: true
            onClicked: {
                console.info("准备重连相机")
                visionView.reconnect()
                visionView.exposure = id_exposure.slider.value
                visionView.setExposure(id_exposure.slider.value)
                console.info("图像大小:", visionView.imgWidth, visionView.imgHeight)
                console.info(visionView.cameraName.length > 0 ? "重连成功!" : "重连失败!")
            }
        }
        KButton {
            objectName: "openImage"
            text: qsTr("打开图片")
            Layout.fillWidth: true
            onClicked: visionView.openTestFile()
        }
        KButton {
            objectName: "defaultView"
            text: qsTr("默认视图")
            Layout.fillWidth: true
            onClicked: visionView.fitAll()
        }
        KButton {
            objectName: "saveSettings"
            text: qsTr("保存参数")
            Layout.fillWidth: true
            onClicked: {
                cameraOperat.fImgWidth = id_rangeW.slider.value
                cameraOperat.fImgHeight = id_rangeH.slider.value
                var saved = visionView.saveSetup()
                markAction.saveSetup()
                console.info(saved ? "保存成功" : "保存失败")
            }
        }
        KButton {
            objectName: "toSharpHeight"
            text: qsTr("到清晰位置")
            Layout.fillWidth: true
            onClicked: {
                userCardManager.qmlMoveTo(2, visionView.cameraHeight)
                actionDispatch.setRelativeZero(Qt.point(0, 0))
            }
        }
        KButton {
            objectName: "toCameraZero"
            text: qsTr("到相机零点")
            Layout.fillWidth: true
            onClicked: userCardManager.moveXY(Qt.point(workParamSettings.fRelZeroX, workParamSettings.fRelZeroY))
        }
        KButton {
            objectName: "setCameraZero"
            text: qsTr("设置相机零点")
            Layout.fillWidth: true
            onClicked: cameraOperat.setCameraZero()
        }
        KButton {
            objectName: "cameraToScanner"
            text: qsTr("相机到振镜")
            Layout.fillWidth: true
            onClicked: cameraOperat.cameraMoveToScanner()
        }
        KButton {
            objectName: "toCurrentPos"
            text: qsTr("到当前位置")
            Layout.fillWidth: true
            onClicked: cameraOperat.moveToCurrentPos()
        }
        KButton {
            objectName: "scannerToCamera"
            text: qsTr("振镜到相机")
            Layout.fillWidth: true
            onClicked: cameraOperat.scannerMoveToCamera()
        }
    }
}
