.pragma library

// A field's text counts as a number only when the whole text is one finite number in plain
// decimal notation; anything else (empty, "12abc", "1e3", "0x10") gives undefined.
function real(text) {
    var t = String(text)
    if (!/^[-+]?(\d+\.?\d*|\.\d+)$/.test(t))
        return undefined
    var n = Number(t)
    return isFinite(n) ? n : undefined
}

// The same for whole numbers within the 32-bit range.
function whole(text) {
    var t = String(text)
    if (!/^[-+]?\d+$/.test(t))
        return undefined
    var n = Number(t)
    return (n >= -2147483648 && n <= 2147483647) ? n : undefined
}

function parse(text, isWhole) {
    return isWhole ? whole(text) : real(text)
}

// The current layer, kept to 0-63 whatever the controller holds.
function layerIndex(index) {
    var i = Number(index)
    if (!isFinite(i))
        return 0
    return Math.max(0, Math.min(63, Math.floor(i)))
}

// Position of the fourth axis (Z focus) from the motion manager, NaN when unknown.
function fourthAxis(motionManager) {
    if (!motionManager)
        return NaN
    var a = motionManager.axisPos
    if (typeof a === "function")
        return Number(motionManager.axisPos(4))
    return (a && a.length > 3) ? Number(a[3]) : NaN
}
