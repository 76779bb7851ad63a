#!/usr/bin/python3
"""Reads a drawing saved by cadhost with ezdxf and prints what the workflow tests check:
the audit's errors and image-related fixes, the image classes, each IMAGE with its definition,
the layers with their flags and colours and the layer and colour of each model-space entity, one
fact a line."""
import sys

import ezdxf


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("audit_errors", len(auditor.errors))
    for entry in auditor.errors:
        print("audit_error", entry.message)
    for entry in auditor.fixes:
        if "IMAGE" in entry.message.upper():
            print("audit_image_fix", entry.message)
    for layer in doc.layers:
        print("layer", layer.dxf.name, layer.dxf.flags, layer.dxf.color)
    for entity in doc.modelspace():
        print("entity", entity.dxftype(), entity.dxf.layer, entity.dxf.get("color", 256))
    print("current_layer", doc.header.get("$CLAYER", "0"))
    print("classes", " ".join(sorted(c.dxf.name for c in doc.classes)))
    image_dict = doc.rootdict.get("ACAD_IMAGE_DICT")
    for name in (image_dict.keys() if image_dict is not None else []):
        print("image_dict_entry", name)
    for image in doc.modelspace().query("IMAGE"):
        definition = image.image_def
        reactor = doc.entitydb.get(image.dxf.image_def_reactor_handle)
        reactors = definition.get_reactors() if definition is not None else []
        print("image", image.dxf.handle,
              *("%.17g" % c for v in (image.dxf.insert, image.dxf.u_pixel, image.dxf.v_pixel, image.dxf.image_size)
                for c in (v.x, v.y)),
              image.dxf.flags)
        print("image_def", image.dxf.handle, definition.dxf.filename, "%d %d" % (definition.dxf.image_size.x, definition.dxf.image_size.y),
              "%.17g" % definition.dxf.pixel_size.x, "reactors", len(reactors),
              "has_mine", int(reactor is not None and reactor.dxf.handle in reactors),
              "reactor_points_back", int(reactor is not None and reactor.dxf.image_handle == image.dxf.handle))


if __name__ == "__main__":
    main(sys.argv[1])
