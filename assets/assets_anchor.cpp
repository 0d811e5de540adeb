// Gives the asset library an object file of its own; the bundle itself is the resource data.
namespace talevar::detail {
int assetBundleAnchor() { return 0; }
}
