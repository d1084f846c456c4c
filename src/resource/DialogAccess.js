.pragma library

// The dialog a loader of the main window holds. Most dialogs load in the background after the
// main window's first frame; one that is reached before its load is over is finished here at
// once (a loader completes a background load synchronously when it stops being asynchronous).
// Stand-ins without a loader's properties just hand out their item.
function dialogOf(loader) {
    if (!loader)
        return null
    if (loader.asynchronous === true)
        loader.asynchronous = false
    return loader.item
}
