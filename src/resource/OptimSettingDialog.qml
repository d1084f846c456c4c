import QtQuick 2.15
import QtQuick.Controls 2.15

// Clean-up switches applied when a drawing opens, and the precisions of the conversions.
// Every control writes its property at once; the setup file keeps them at its next save.
KWindow {
    id: root

    title: qsTr("优化设置")
    width: Math.max(330, id_body.implicitWidth + 40)
    height: Math.max(470, id_body.implicitHeight + 65)

    // A field stores only a whole number text greater than 0: these are tolerances.
    function positiveNumber(text) {
        if (!/^\s*[+]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$/.test(text))
            return NaN
        var v = Number(text)
        return isFinite(v) && v > 0 ? v : NaN
    }

    function store(text, current, apply) {
        var v = positiveNumber(text)
        if (!isNaN(v) && v !== current)
            apply(v)
    }

    // The fields line up below their switches, captions right-aligned before them.
    readonly property real captionSpace: {
        var m = 0
        for (var i = 0; i < id_body.children.length; ++i) {
            var c = id_body.children[i]
            if (c.captionSpace !== undefined)
                m = Math.max(m, c.captionSpace)
        }
        return m
    }

    Column {
        id: id_body
        x: 20
        y: 45
        spacing: 4

        KCheckBox {
            objectName: "autoSplineToPolyline"
            text: qsTr("自动样条转多段")
            checked: userSetting.autoSplineToPolyline
            onToggled: userSetting.autoSplineToPolyline = checked
        }
        KFieldColumn {
            leftPadding: 30 + root.captionSpace
            KTextInput {
                objectName: "splineToPolylineTol"
                caption.text: qsTr("样条精度")
                unit.text: "mm"
                displayText: userSetting.splineToPolylineTol
                onEditTextChanged: root.store(editText, userSetting.splineToPolylineTol,
                                              function(v) { userSetting.splineToPolylineTol = v })
            }
        }
        KCheckBox {
            objectName: "autoDropOverlap"
            text: qsTr("自动删除重复线")
            checked: userSetting.autoDropOverlap
            onToggled: userSetting.autoDropOverlap = checked
        }
        KFieldColumn {
            leftPadding: 30 + root.captionSpace
            KTextInput {
                objectName: "overlapTol"
                caption.text: qsTr("重复线精度")
                unit.text: "mm"
                displayText: userSetting.overlapTol
                onEditTextChanged: root.store(editText, userSetting.overlapTol,
                                              function(v) { userSetting.overlapTol = v })
            }
        }
        KCheckBox {
            objectName: "autoJoin"
            text: qsTr("自动合并相连线")
            checked: userSetting.autoJoin
            onToggled: userSetting.autoJoin = checked
        }
        KFieldColumn {
            leftPadding: 30 + root.captionSpace
            KTextInput {
                objectName: "joinTol"
                caption.text: qsTr("合并精度")
                unit.text: "mm"
                displayText: userSetting.joinTol
                onEditTextChanged: root.store(editText, userSetting.joinTol,
                                              function(v) { userSetting.joinTol = v })
            }
        }
        KCheckBox {
            objectName: "autoDropTiny"
            text: qsTr("自动删除微小图形")
            checked: userSetting.autoDropTiny
            onToggled: userSetting.autoDropTiny = checked
        }
        KFieldColumn {
            leftPadding: 30 + root.captionSpace
            KTextInput {
                objectName: "tinyTol"
                caption.text: qsTr("微小尺寸")
                unit.text: "mm"
                displayText: userSetting.tinyTol
                onEditTextChanged: root.store(editText, userSetting.tinyTol,
                                              function(v) { userSetting.tinyTol = v })
            }
        }
        KCheckBox {
            objectName: "selectEntityDashShow"
            text: qsTr("图形选中虚线显示")
            checked: userSetting.selectEntityDashShow
            onToggled: {
                userSetting.selectEntityDashShow = checked
                drawingView.notifyUpdate()
            }
        }
        KCheckBox {
            objectName: "pressOutEntityUnChecked"
            text: qsTr("点击图形外取消全部")
            checked: userSetting.pressOutEntityUnChecked
            onToggled: userSetting.pressOutEntityUnChecked = checked
        }
        KFieldColumn {
            leftPadding: 30 + root.captionSpace
            KTextInput {
                objectName: "releaseOrReverseTol"
                caption.text: qsTr("倒圆/释放角精度：")
                displayText: userSetting.releaseOrReverseTol
                onEditTextChanged: root.store(editText, userSetting.releaseOrReverseTol,
                                              function(v) { userSetting.releaseOrReverseTol = v })
            }
        }
        KFieldColumn {
            leftPadding: 30 + root.captionSpace
            KTextInput {
                objectName: "fLargeFaceAcceleration3"
                caption.text: qsTr("数据转换精度：")
                displayText: markParameter.fLargeFaceAcceleration3
                onEditTextChanged: root.store(editText, markParameter.fLargeFaceAcceleration3,
                                              function(v) { markParameter.fLargeFaceAcceleration3 = v })
            }
        }
    }
}
