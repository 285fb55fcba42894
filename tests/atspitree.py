# What the AT-SPI checks share: the walk over an application's accessible objects.


def nodes(root):
    """`root` and every object below it, depth first; children gone meanwhile are left out."""
    out = [root]
    for child in root:
        if child is not None:
            out.extend(nodes(child))
    return out
