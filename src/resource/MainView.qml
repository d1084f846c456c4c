import QtQuick 2.15
import QtQuick.Controls 2.15

// The drawing area: rulers, the drawing and editing views over the flying-cut preview, and
// the mouse in every interaction mode of the hub.
Item {
    id: root

    objectName: "mainView"
    clip: true

    // Points for drawEntity in its layout for the current mode; the polyline keeps a trailing
    // pair for the point under the mouse.
    property var points: []
    // The world points clicked so far (snap targets, previous point of the ortho lock).
    property var placed: []
    property point mouseWorld: Qt.point(0, 0)
    property bool snapped: false
    property bool rotateMode: false
    property string dragHandle: ""
    property point pressWorld: Qt.point(0, 0)
    property bool moved: false
    property bool boxing: false
    property point boxStart: Qt.point(0, 0)
    property point boxEnd: Qt.point(0, 0)
    property bool panning: false
    property point panLast: Qt.point(0, 0)
    property bool clockwise: false
    property bool arcSegment: false
    property point menuWorld: Qt.point(0, 0)
    property point laserHead: Qt.point(0, 0)
    // Ruler: pixels and millimetres between two ticks.
    property real rulerStep: 10
    property real rulerWorld: 1

    readonly property string operation: actionDispatch.currentOperation
    readonly property bool drawing: operation.indexOf("draw") === 0 || operation === "measure"
    readonly property bool handleDrag: ["translate", "scale", "rotation", "shear"].indexOf(operation) >= 0
    // Modes in which each left click picks a point on the drawing for one of the hub's
    // decoration or numbering commands; they last until Escape or a right click.
    readonly property bool picking: ["setStartPoint", "setStartPointLead", "manualMicojoint", "setReleaseAngle",
                                     "setReverseAngle", "setEntityOrder"].indexOf(operation) >= 0

    function recomputeRulers() {
        var step = drawingView.factor
        var world = 1
        if (!(step > 0) || !isFinite(step))
            return
        while (step < 4) {
            step *= 10
            world *= 10
        }
        while (step > 40) {
            step /= 10
            world /= 10
        }
        rulerStep = step
        rulerWorld = world
        id_topRuler.requestPaint()
        id_leftRuler.requestPaint()
    }

    function updateLaserHead() {
        var xs = userCardManager.xPos, ys = userCardManager.yPos
        laserHead = Qt.point((xs.length > 0 ? xs[0] : 0) - workParamSettings.fRelZeroX,
                             (ys.length > 0 ? ys[0] : 0) - workParamSettings.fRelZeroY)
        id_overlay.requestPaint()
    }

    function clearDrawing() {
        points = []
        placed = []
        snapped = false
        id_overlay.requestPaint()
    }

    // Snapped world point of a screen position while drawing or editing.
    function snapPoint(mx, my) {
        var w = drawingView.screenToWorld(Qt.point(mx, my))
        snapped = false
        for (var i = 0; i < placed.length; ++i) {
            var s = drawingView.worldToScreen(placed[i])
            if (Math.abs(s.x - mx) <= 5 && Math.abs(s.y - my) <= 5) {
                snapped = true
                return placed[i]
            }
        }
        // Screen points in and out.
        var sp = actionDispatch.getSnapPoint(Qt.point(mx, my))
        if (sp.x !== mx || sp.y !== my) {
            snapped = true
            return drawingView.screenToWorld(sp)
        }
        if (placed.length > 0) {
            var prev = placed[placed.length - 1]
            var ps = drawingView.worldToScreen(prev)
            var angle = Math.atan2(w.y - prev.y, w.x - prev.x)
            var k = Math.round(angle / (Math.PI / 2))
            if (Math.abs(angle - k * Math.PI / 2) < 0.034) {
                if (k % 2 === 0)
                    return Qt.point(w.x, prev.y)
                return Qt.point(prev.x, w.y)
            }
            var x = Math.abs(ps.x - mx) <= 3 ? prev.x : w.x
            var y = Math.abs(ps.y - my) <= 3 ? prev.y : w.y
            return Qt.point(x, y)
        }
        return w
    }

    function flag() {
        return Qt.point(clockwise ? 1 : 0, 0)
    }

    function refreshObjectList() { markAction.getSortedProperty() }

    function finishDrawing(list) {
        actionDispatch.drawEntity(list)
        clearDrawing()
        markAction.updateList()
    }

    // One left click of a drawing mode at world point p.
    function drawClick(p) {
        var op = operation
        var pl = placed.slice()
        pl.push(p)
        placed = pl
        if (op === "drawPoint") {
            finishDrawing([p])
        } else if (op === "drawPolyline") {
            var list = points.slice(0, Math.max(points.length - 2, 0))
            list.push(Qt.point(arcSegment ? 1 : 0, 0), p, Qt.point(0, 0), p)
            points = list
        } else if (op === "drawArc" || op === "drawEllipse") {
            if (pl.length === 3)
                finishDrawing([pl[0], flag(), pl[1], pl[2]])
        } else if (pl.length === 2) {
            finishDrawing([pl[0], flag(), pl[1]])
        }
        id_overlay.requestPaint()
    }

    // The points that "确定" hands over for the current mode.
    function confirmList() {
        if (operation === "drawPolyline")
            return points
        if (placed.length === 0)
            return []
        var list = [placed[0], flag()]
        for (var i = 1; i < placed.length; ++i)
            list.push(placed[i])
        list.push(mouseWorld)
        return list
    }

    // One left click of a picking mode at the snapped world point p (the hub's picks need
    // the point on the outline: numbering takes only a point closer than 0.1 mm).
    function pickClick(p) {
        var op = operation
        if (op === "setStartPoint") {
            actionDispatch.setStartPoint([p, Qt.point(0, 0), p])
        } else if (op === "setStartPointLead") {
            // First the lead's start, then the start point on the contour.
            if (placed.length === 0) {
                placed = [p]
                drawingView.notifyDrawInfo(qsTr("请指定轮廓上的起点"))
            } else {
                var from = placed[0]
                clearDrawing()
                actionDispatch.setStartPoint([from, Qt.point(0, 0), p])
            }
        } else if (op === "manualMicojoint") {
            actionDispatch.manualMicojoint(p)
        } else if (op === "setReleaseAngle") {
            actionDispatch.setReleaseAngle(p)
        } else if (op === "setReverseAngle") {
            actionDispatch.setReverseAngle(p)
        } else if (op === "setEntityOrder") {
            actionDispatch.manualSetEntityOrder(p)
        }
        markAction.updateList()
        id_overlay.requestPaint()
    }

    function selectedBox() {
        return actionDispatch.getSelectedBox()
    }

    function isCorner(handle) {
        return ["leftBottom", "rightBottom", "leftTop", "rightTop"].indexOf(handle) >= 0
    }

    // Anchor and factors of a scale by the dragged handle.
    function scaleOf(handle, s, m) {
        var b = selectedBox()
        var x = b.x, y = b.y, w = b.width, h = b.height
        var r
        switch (handle) {
        case "rightBottom": r = {ref: Qt.point(x, y + h), sx: (w + m.x - s.x) / w, sy: (h + s.y - m.y) / h}; break
        case "rightTop": r = {ref: Qt.point(x, y), sx: (w + m.x - s.x) / w, sy: (h + m.y - s.y) / h}; break
        case "leftBottom": r = {ref: Qt.point(x + w, y + h), sx: (w + s.x - m.x) / w, sy: (h + s.y - m.y) / h}; break
        case "leftTop": r = {ref: Qt.point(x + w, y), sx: (w + s.x - m.x) / w, sy: (h + m.y - s.y) / h}; break
        case "cRight": return {ref: Qt.point(x, y + h / 2), sx: (w + m.x - s.x) / w, sy: 1}
        case "cLeft": return {ref: Qt.point(x + w, y + h / 2), sx: (w + s.x - m.x) / w, sy: 1}
        case "cTop": return {ref: Qt.point(x + w / 2, y), sx: 1, sy: (h + m.y - s.y) / h}
        default: return {ref: Qt.point(x + w / 2, y + h), sx: 1, sy: (h + s.y - m.y) / h}
        }
        var f = Math.min(r.sx, r.sy)
        r.sx = f
        r.sy = f
        return r
    }

    function shearOf(handle, s, m) {
        var b = selectedBox()
        var x = b.x, y = b.y, w = b.width, h = b.height
        switch (handle) {
        case "cRight": return {ref: Qt.point(x, y + h / 2), ax: 0, ay: (m.y - s.y) / h}
        case "cLeft": return {ref: Qt.point(x + w, y + h / 2), ax: 0, ay: (s.y - m.y) / h}
        case "cTop": return {ref: Qt.point(x + w / 2, y), ax: (m.x - s.x) / w, ay: 0}
        default: return {ref: Qt.point(x + w / 2, y + h), ax: (s.x - m.x) / w, ay: 0}
        }
    }

    function rotationOf(s, m) {
        var b = selectedBox()
        var c = Qt.point(b.x + b.width / 2, b.y + b.height / 2)
        var a = Math.atan2(m.y - c.y, m.x - c.x) - Math.atan2(s.y - c.y, s.x - c.x)
        return {ref: c, angle: a * 180 / Math.PI}
    }

    // Preview during a handle drag; `commit` runs the hub's command instead.
    function applyDrag(m, commit) {
        var s = pressWorld
        if (operation === "translate") {
            if (commit)
                actionDispatch.tanslateSelected(m.x - s.x, m.y - s.y)
            else
                editingView.translatePaint(Qt.point(m.x - s.x, m.y - s.y))
        } else if (operation === "scale") {
            var sc = scaleOf(dragHandle, s, m)
            if (commit)
                actionDispatch.scaleSelected(sc.ref, sc.sx, sc.sy)
            else
                editingView.scaledPaint(sc.ref, sc.sx, sc.sy)
        } else if (operation === "rotation") {
            var r = rotationOf(s, m)
            if (commit)
                actionDispatch.rotateSelected(r.ref, r.angle)
            else
                editingView.rotatedPaint(r.ref, r.angle)
        } else if (operation === "shear") {
            var sh = shearOf(dragHandle, s, m)
            if (commit)
                actionDispatch.shearSelected(sh.ref, sh.ax, sh.ay)
            else
                editingView.shearedPaint(sh.ref, sh.ax, sh.ay)
        }
    }

    function dockAt(dx, dy) {
        var b = selectedBox()
        actionDispatch.setAbsoluteDocked(Qt.point(b.x + dx * b.width, b.y + dy * b.height))
        markAction.updateList()
    }

    Rectangle {
        objectName: "canvasBackground"
        anchors.fill: parent
        color: "black"
        z: -5
    }

    Binding { target: fly2DPreview; property: "width"; value: root.width }
    Binding { target: fly2DPreview; property: "height"; value: root.height }
    Binding { target: drawingView; property: "width"; value: root.width }
    Binding { target: drawingView; property: "height"; value: root.height }
    Binding { target: editingView; property: "width"; value: root.width }
    Binding { target: editingView; property: "height"; value: root.height }

    Component.onCompleted: {
        fly2DPreview.parent = root
        fly2DPreview.z = -4
        drawingView.parent = root
        drawingView.z = -3
        editingView.parent = root
        editingView.z = -2
        updateLaserHead()
        recomputeRulers()
    }
    Component.onDestruction: {
        editingView.parent = null
        drawingView.parent = null
        fly2DPreview.parent = null
    }

    Timer {
        objectName: "fitTimer"
        interval: 1
        running: true
        onTriggered: drawingView.fitCutRange()
    }

    Connections {
        target: drawingView
        function onNotifyUpdate() {
            drawingView.update()
            editingView.update()
            // The object list follows the drawing: once per turn of the event loop however
            // many updates came.
            Qt.callLater(root.refreshObjectList)
            root.recomputeRulers()
            id_overlay.requestPaint()
        }
        function onSelectedCountChanged() { root.rotateMode = false }
    }
    Connections {
        target: actionDispatch
        function onNotifyReset() {
            if (root.operation === "drawPolyline") {
                if (root.points.length > 4)
                    actionDispatch.drawEntity(root.points)
                else
                    drawingView.notifyDrawInfo(qsTr("取消"))
            }
            root.clearDrawing()
        }
    }
    Connections {
        target: userCardManager
        function onNotifyXY() { root.updateLaserHead() }
    }

    // Previews, handles, the box of a box selection, the snap mark and the laser head.
    Canvas {
        id: id_overlay
        objectName: "canvasOverlay"
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 1
            function screen(p) { return drawingView.worldToScreen(p) }
            // Figure being drawn, or the lead of a start point being picked.
            if ((root.drawing || root.picking) && root.placed.length > 0) {
                ctx.strokeStyle = root.operation === "measure" ? "blue" : "white"
                ctx.beginPath()
                var first = screen(root.placed[0])
                ctx.moveTo(first.x, first.y)
                for (var i = 1; i < root.placed.length; ++i) {
                    var p = screen(root.placed[i])
                    ctx.lineTo(p.x, p.y)
                }
                var mw = screen(root.mouseWorld)
                ctx.lineTo(mw.x, mw.y)
                ctx.stroke()
            }
            if (root.snapped) {
                var sm = screen(root.mouseWorld)
                ctx.strokeStyle = "white"
                ctx.strokeRect(sm.x - 5, sm.y - 5, 10, 10)
            }
            if (root.boxing) {
                ctx.fillStyle = "#650000FF"
                ctx.fillRect(Math.min(root.boxStart.x, root.boxEnd.x), Math.min(root.boxStart.y, root.boxEnd.y),
                             Math.abs(root.boxEnd.x - root.boxStart.x), Math.abs(root.boxEnd.y - root.boxStart.y))
            }
            if (drawingView.selectedCount > 0) {
                var b = actionDispatch.getSelectedBox()
                var tl = screen(Qt.point(b.x, b.y + b.height)), br = screen(Qt.point(b.x + b.width, b.y))
                var cx = (tl.x + br.x) / 2, cy = (tl.y + br.y) / 2
                ctx.strokeStyle = "#00A8F2"
                var xs = [tl.x - 17, cx - 5, br.x + 7], ys = [tl.y - 17, cy - 5, br.y + 7]
                for (var r = 0; r < 3; ++r)
                    for (var c = 0; c < 3; ++c)
                        if (r !== 1 || c !== 1)
                            ctx.strokeRect(xs[c], ys[r], 10, 10)
                ctx.beginPath()
                if (root.rotateMode) {
                    ctx.arc(cx, cy, 6, 0, 2 * Math.PI)
                    ctx.moveTo(cx + 1, cy)
                    ctx.arc(cx, cy, 1, 0, 2 * Math.PI)
                } else {
                    ctx.moveTo(cx - 5, cy)
                    ctx.lineTo(cx + 5, cy)
                    ctx.moveTo(cx, cy - 5)
                    ctx.lineTo(cx, cy + 5)
                }
                ctx.stroke()
            }
            var lh = screen(root.laserHead)
            ctx.strokeStyle = "cyan"
            ctx.beginPath()
            ctx.moveTo(lh.x - 15, lh.y - 15)
            ctx.lineTo(lh.x + 15, lh.y + 15)
            ctx.moveTo(lh.x - 15, lh.y + 15)
            ctx.lineTo(lh.x + 15, lh.y - 15)
            ctx.stroke()
        }
    }

    // Rulers along the top and left edges; every tenth tick carries its value.
    Canvas {
        id: id_topRuler
        objectName: "topRuler"
        width: parent.width
        height: 18
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = "#303030"
            ctx.fillRect(0, 0, width, height)
            ctx.strokeStyle = "white"
            ctx.fillStyle = "white"
            ctx.font = "9px sans-serif"
            var x0 = drawingView.screenToWorld(Qt.point(0, 0)).x
            var first = Math.floor(x0 / root.rulerWorld)
            // As many ticks as fit, however far the view lies (past 2^53 a step no longer
            // moves the tick, and NaN never passes the edge).
            var ticks = Math.ceil(width / root.rulerStep) + 2
            ctx.beginPath()
            for (var k = 0; k < ticks; ++k) {
                var i = first + k
                var sx = drawingView.worldToScreen(Qt.point(i * root.rulerWorld, 0)).x
                if (!(sx <= width))
                    break
                var major = i % 10 === 0
                ctx.moveTo(sx, height)
                ctx.lineTo(sx, major ? 0 : height - 5)
                if (major)
                    ctx.fillText(String(Math.round(i * root.rulerWorld * 1000) / 1000), sx + 2, 9)
            }
            ctx.stroke()
        }
    }
    Canvas {
        id: id_leftRuler
        objectName: "leftRuler"
        y: 18
        width: 18
        height: parent.height - 18
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = "#303030"
            ctx.fillRect(0, 0, width, height)
            ctx.strokeStyle = "white"
            ctx.fillStyle = "white"
            ctx.font = "9px sans-serif"
            var yTop = drawingView.screenToWorld(Qt.point(0, y)).y
            var first = Math.ceil(yTop / root.rulerWorld)
            var ticks = Math.ceil(height / root.rulerStep) + 2
            ctx.beginPath()
            for (var k = 0; k < ticks; ++k) {
                var i = first - k
                var sy = drawingView.worldToScreen(Qt.point(0, i * root.rulerWorld)).y - y
                if (!(sy <= height))
                    break
                var major = i % 10 === 0
                ctx.moveTo(width, sy)
                ctx.lineTo(major ? 0 : width - 5, sy)
                if (major) {
                    ctx.save()
                    ctx.translate(9, sy - 2)
                    ctx.rotate(-Math.PI / 2)
                    ctx.fillText(String(Math.round(i * root.rulerWorld * 1000) / 1000), 0, 0)
                    ctx.restore()
                }
            }
            ctx.stroke()
        }
    }

    MouseArea {
        id: id_mouse
        objectName: "canvasMouse"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
        hoverEnabled: true

        onWheel: {
            if (wheel.angleDelta.y > 0)
                drawingView.zoomIn(Qt.point(wheel.x, wheel.y))
            else if (wheel.angleDelta.y < 0)
                drawingView.zoomOut(Qt.point(wheel.x, wheel.y))
        }

        onPressed: {
            var w = drawingView.screenToWorld(Qt.point(mouse.x, mouse.y))
            if (mouse.button === Qt.MiddleButton
                    || (mouse.button === Qt.LeftButton && root.operation === "moveWindow")) {
                root.panning = true
                root.panLast = Qt.point(mouse.x, mouse.y)
                return
            }
            if (mouse.button === Qt.RightButton) {
                if (root.picking) {
                    actionDispatch.reset()
                    return
                }
                root.menuWorld = w
                id_menu.popup()
                return
            }
            if (root.drawing) {
                root.drawClick(root.snapPoint(mouse.x, mouse.y))
                return
            }
            if (root.picking) {
                root.pickClick(root.snapPoint(mouse.x, mouse.y))
                return
            }
            if (root.operation !== "select")
                return
            if (editingView.drawContains(w)) {
                var h = editingView.curSelectContains
                root.dragHandle = h
                root.pressWorld = w
                root.moved = false
                if (h === "center" || h === "point")
                    actionDispatch.currentOperation = "translate"
                else if (!root.rotateMode)
                    actionDispatch.currentOperation = "scale"
                else
                    actionDispatch.currentOperation = root.isCorner(h) ? "rotation" : "shear"
            } else {
                root.boxing = true
                root.boxStart = Qt.point(mouse.x, mouse.y)
                root.boxEnd = root.boxStart
            }
        }

        onPositionChanged: {
            var w = drawingView.screenToWorld(Qt.point(mouse.x, mouse.y))
            if (root.panning) {
                drawingView.move(Qt.point(mouse.x - root.panLast.x, mouse.y - root.panLast.y))
                root.panLast = Qt.point(mouse.x, mouse.y)
            }
            if (root.drawing || root.handleDrag || root.picking)
                w = root.snapPoint(mouse.x, mouse.y)
            root.mouseWorld = w
            actionDispatch.worldMousePosition = w
            if (root.operation === "drawPolyline" && root.points.length >= 2) {
                var list = root.points.slice()
                list[list.length - 1] = w
                root.points = list
            }
            if (root.handleDrag) {
                root.moved = true
                root.applyDrag(w, false)
            } else if (root.boxing) {
                root.boxEnd = Qt.point(mouse.x, mouse.y)
            } else if (root.operation === "select") {
                cursorShape = editingView.drawContains(w) ? Qt.SizeAllCursor : Qt.ArrowCursor
            }
            id_overlay.requestPaint()
        }

        onReleased: {
            if (root.panning) {
                root.panning = false
                return
            }
            if (mouse.button !== Qt.LeftButton)
                return
            if (root.handleDrag) {
                editingView.clearView()
                if (root.moved) {
                    root.applyDrag(root.mouseWorld, true)
                    markAction.updateList()
                }
                actionDispatch.currentOperation = "select"
            } else if (root.boxing) {
                root.boxing = false
                actionDispatch.select(root.boxStart, Qt.point(mouse.x, mouse.y))
                markAction.updateList()
            }
            id_overlay.requestPaint()
        }

        onDoubleClicked: {
            var w = drawingView.screenToWorld(Qt.point(mouse.x, mouse.y))
            if (mouse.button === Qt.LeftButton && !root.drawing && !root.picking && editingView.drawContains(w)) {
                root.rotateMode = !root.rotateMode
                id_overlay.requestPaint()
            }
        }
    }

    KMenu {
        id: id_menu
        objectName: "canvasMenu"
        readonly property bool hasSelection: drawingView.selectedCount > 0

        MenuItem {
            objectName: "sizeAndCentre"
            text: qsTr("尺寸和中心")
            enabled: id_menu.hasSelection
            onTriggered: {
                var b = root.selectedBox()
                drawingView.notifyDrawInfo(qsTr("尺寸：%1 x %2，中心：(%3, %4)").arg(b.width.toFixed(3))
                                           .arg(b.height.toFixed(3)).arg((b.x + b.width / 2).toFixed(3))
                                           .arg((b.y + b.height / 2).toFixed(3)))
            }
        }
        MenuItem { objectName: "dockCentre"; text: qsTr("中心为停靠点"); onTriggered: root.dockAt(0.5, 0.5) }
        MenuItem { objectName: "dockLeftTop"; text: qsTr("左上角为停靠点"); onTriggered: root.dockAt(1, 0) }
        MenuItem { objectName: "dockLeftBottom"; text: qsTr("左下角为停靠点"); onTriggered: root.dockAt(1, 1) }
        MenuItem { objectName: "dockRightTop"; text: qsTr("右上角为停靠点"); onTriggered: root.dockAt(0, 0) }
        MenuItem { objectName: "dockRightBottom"; text: qsTr("右下角为停靠点"); onTriggered: root.dockAt(0, 1) }
        MenuItem {
            objectName: "startPointHere"
            text: qsTr("起点靠近此处")
            enabled: id_menu.hasSelection
            onTriggered: { actionDispatch.startPointCloseTo(root.menuWorld); markAction.updateList() }
        }
        MenuSeparator {}
        MenuItem {
            objectName: "laserHere"
            text: qsTr("激光移到这里")
            onTriggered: userCardManager.moveXY(Qt.point(root.menuWorld.x + workParamSettings.fRelZeroX,
                                                         root.menuWorld.y + workParamSettings.fRelZeroY))
        }
        MenuItem { objectName: "platToSelection"; text: qsTr("平台移动到所选图形中心"); onTriggered: jogMotion.moveSelectGraphToCenter() }
        MenuItem { objectName: "selectionToPlat"; text: qsTr("图形移动到当前平台位置"); onTriggered: jogMotion.moveSelectGraphToPlatPos() }
        MenuItem { objectName: "cameraHere"; text: qsTr("相机移到此处"); onTriggered: cameraOperat.cameraMoveToScanner(root.menuWorld.x, root.menuWorld.y) }
        MenuSeparator {}
        MenuItem { objectName: "clockwise"; text: qsTr("顺时针"); onTriggered: root.clockwise = true }
        MenuItem { objectName: "counterClockwise"; text: qsTr("逆时针"); onTriggered: root.clockwise = false }
        MenuItem { objectName: "lineSegment"; text: qsTr("直线"); onTriggered: root.arcSegment = false }
        MenuItem { objectName: "arcSegment"; text: qsTr("圆弧"); onTriggered: root.arcSegment = true }
        MenuSeparator {}
        MenuItem { objectName: "menuCut"; text: qsTr("剪切 (Ctrl+X)"); onTriggered: { editingView.cutEntity(); markAction.updateList() } }
        MenuItem { objectName: "menuCopy"; text: qsTr("复制 (Ctrl+C)"); onTriggered: editingView.copyEntity() }
        MenuItem {
            objectName: "menuPaste"
            text: qsTr("粘贴 (Ctrl+V)")
            onTriggered: {
                editingView.pasteEntity(systemParameter.pasteOffsetX, systemParameter.pasteOffsetY)
                markAction.updateList()
            }
        }
        MenuItem {
            objectName: "menuDelete"
            text: qsTr("删除")
            enabled: id_menu.hasSelection
            onTriggered: { actionDispatch.eraseSelected(); markAction.updateList() }
        }
        MenuSeparator {}
        MenuItem { objectName: "menuConfirm"; text: qsTr("确定"); onTriggered: root.finishDrawing(root.confirmList()) }
        MenuItem {
            objectName: "menuCancel"
            text: qsTr("取消")
            onTriggered: {
                actionDispatch.currentOperation = "select"
                root.clearDrawing()
            }
        }
    }
}
