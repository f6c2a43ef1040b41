# Run by scripts/blender-check inside Blender: one line per FBX file with what Blender imported.
import sys

import bpy

files = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
read = refused = 0
for path in files:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    try:
        result = bpy.ops.import_scene.fbx(filepath=path)
    except Exception as e:  # the importer raises on files it cannot take
        print("refused %s: %s" % (path, str(e).splitlines()[-1] if str(e) else type(e).__name__))
        refused += 1
        continue
    if "FINISHED" not in result:
        print("refused %s: %s" % (path, result))
        refused += 1
        continue
    meshes = [o for o in bpy.data.objects if o.type == "MESH"]
    vertices = sum(len(o.data.vertices) for o in meshes)
    faces = sum(len(o.data.polygons) for o in meshes)
    armatures = [o for o in bpy.data.objects if o.type == "ARMATURE"]
    bones = sum(len(o.data.bones) for o in armatures)
    groups = sum(len(o.vertex_groups) for o in meshes)
    keys = sum(len(o.data.shape_keys.key_blocks) - 1 for o in meshes if o.data.shape_keys)
    actions = " ".join("%g-%g" % tuple(a.frame_range) for a in sorted(bpy.data.actions, key=lambda a: a.name))
    kinds = {kind: sum(1 for o in bpy.data.objects if o.type == kind) for kind in ("CAMERA", "LIGHT")}
    textured = sum(1 for m in bpy.data.materials if m.use_nodes and any(n.type == "TEX_IMAGE" for n in m.node_tree.nodes))
    print("ok %s: objects %d meshes %d vertices %d faces %d armatures %d bones %d vertex groups %d shape keys %d "
          "actions [%s] cameras %d lights %d materials %d textured %d"
          % (path, len(bpy.data.objects), len(meshes), vertices, faces, len(armatures), bones, groups, keys, actions,
             kinds["CAMERA"], kinds["LIGHT"], len(bpy.data.materials), textured))
    read += 1
print("summary %d read, %d refused" % (read, refused))
