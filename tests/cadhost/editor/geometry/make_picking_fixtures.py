#!/usr/bin/python3
"""Writes the picking fixtures with ezdxf, beside this file in fixtures/:

rich.dxf        one entity of every kind with geometry, each in a cell of its own, some in an
                object coordinate system of their own; one LINE in paper space
rich_picks.txt  per model-space entity: handle, type, a point on it and its extents, both as
                ezdxf computes them in world coordinates, and whether our extents are exact
                (texts and references are estimated); then points inside filled entities with
                the handle they hit, and points that hit nothing
columns_r2010.dxf, columns_r2010_picks.txt  text in columns as R2010 keeps them
r12.dxf, r12_picks.txt  the same for the kinds of an R12 drawing
layers.dxf      lines on a frozen layer, a layer that is off, a locked layer and a plain one,
                an invisible line, references to blocks wholly or half on the frozen layer
locked_image.dxf an image on a locked layer and one on a plain layer
nearest.dxf, nearest_picks.txt  an image with control lines to Web-Mercator targets, an image in a
                frame block, two close lines; points to pick with the default tolerance and what
                each must hit
deep_first.dxf, shallow_first.dxf  a chain of 40 nested blocks, referenced from its top and from
                its 34th block, in either order
drawing_windows.txt  objects of the real drawings in ../../../drawings with their extents as ezdxf reads
                them: multiline texts with an embedded object (R2018), pictures and wipeouts by
                their clip, what proxy graphics draw
"""
import glob
import math
import os

import ezdxf
from ezdxf import bbox, path
from ezdxf.proxygraphic import ProxyGraphic
from ezdxf.math import Vec2, Vec3, distance_point_line_2d, fit_points_to_cad_cv

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fixtures')
DRAWINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'drawings')
FLIPPED = (0, 0, -1)


def point_on(entity):
    """A point on the entity's curve or outline, in world coordinates."""
    if entity.dxftype() in ('TEXT', 'ATTDEF', 'SHAPE'):
        return entity.ocs().to_wcs(entity.dxf.insert)
    if entity.dxftype() == 'POINT':
        return Vec3(entity.dxf.location)
    if entity.dxftype() == 'MESH':
        return Vec3(entity.vertices[0]).lerp(entity.vertices[1], 0.5)
    if entity.dxftype() in ('MTEXT',):
        return Vec3(entity.dxf.insert)
    if entity.dxftype() in ('RAY', 'XLINE'):
        return Vec3(entity.dxf.start) + Vec3(entity.dxf.unit_vector) * 5
    if entity.dxftype() in ('INSERT', 'DIMENSION', 'MULTILEADER'):
        for part in entity.virtual_entities():
            if part.dxftype() in ('LINE', 'CIRCLE', 'ARC', 'LWPOLYLINE', 'INSERT', 'SOLID'):
                return point_on(part)
        return None
    if entity.dxftype() == 'POLYLINE' and (entity.is_poly_face_mesh or entity.is_polygon_mesh):
        # Halfway along the edge between the first two vertices.
        a, b = entity.vertices[0].dxf.location, entity.vertices[1].dxf.location
        return (Vec3(a) + Vec3(b)) / 2
    if entity.dxftype() == 'LEADER' and entity.dxf.path_type == 1:
        # The top of the curve, well above the straight middle segment (where the curve does not
        # hang on how its end tangents are estimated).
        return max(fit_points_to_cad_cv(entity.vertices).flattening(0.001), key=lambda v: v.y)
    if entity.dxftype() == 'LEADER':
        return (Vec3(entity.vertices[0]) + Vec3(entity.vertices[1])) / 2
    if entity.dxftype() == 'MLINE':
        first = next(iter(entity.virtual_entities()))
        return first.dxf.start.lerp(first.dxf.end, 0.3)
    if entity.dxftype() == 'WIPEOUT' or (entity.dxftype() == 'IMAGE' and entity.dxf.clipping):
        corners = entity.boundary_path_wcs()
        return corners[0].lerp(corners[1], 0.3)
    if entity.dxftype() == 'MTEXT' and entity.has_columns:
        return Vec3(entity.dxf.insert) + Vec3(0.2, -0.2)
    if entity.dxftype() == 'SPLINE' and not entity.control_point_count():
        # Where the curve bows farthest away from the polyline through its fit points.
        return farthest_from_chords(fit_curve(entity), Vec3.list(entity.fit_points))
    vertices = list(path.make_path(entity).flattening(0.001))
    return vertices[len(vertices) // 3]


def farthest_from_chords(curve, fit):
    chords = list(zip(fit, fit[1:]))
    return max(curve.flattening(0.001),
               key=lambda v: min(distance_point_line_2d(Vec2(v), Vec2(a), Vec2(b)) if (v - a).dot(b - a) * (v - b).dot(a - b) >= 0
                                 else min(v.distance(a), v.distance(b)) for a, b in chords))


def fit_curve(spline):
    """The curve a CAD program draws through a spline's fit points (ezdxf's own path is the
    polyline through them)."""
    return fit_points_to_cad_cv(spline.fit_points)


def rich():
    doc = ezdxf.new('R2018', setup=True)
    msp = doc.modelspace()
    # Row 0: lines and circular curves.
    msp.add_line((0, 0), (10, 5))
    msp.add_circle((35, 5), 4)
    msp.add_arc((65, 5), 4, 30, 200)
    msp.add_arc((-95, 5), 4, 0, 90, dxfattribs={'extrusion': FLIPPED})  # lies at x 91..95 in the world
    msp.add_circle((-125, 5), 3, dxfattribs={'extrusion': FLIPPED})
    msp.add_text('Hello', dxfattribs={'height': 2.5, 'rotation': 15, 'insert': (150, 2)})
    msp.add_text('Middle', dxfattribs={'height': 2}).set_placement((185, 5), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    # Row 1: pictures and polylines.
    image_def = doc.add_image_def(filename='plan.png', size_in_pixel=(100, 80))
    msp.add_image(image_def, insert=(0, 30), size_in_units=(10, 8), rotation=20)
    msp.add_lwpolyline([(30, 30, 0, 0, 0.5), (40, 30, 0, 0, 0), (40, 38), (30, 38)], format='xyseb', close=True)
    msp.add_lwpolyline([(-60, 30), (-68, 34, 0, 0, -1), (-64, 38)], format='xyseb',
                       dxfattribs={'extrusion': FLIPPED, 'elevation': 2})
    msp.add_polyline2d([(90, 30), (98, 30), (98, 38)], dxfattribs={'closed': False}).vertices[1].dxf.bulge = 0.4
    msp.add_polyline3d([(120, 30, 0), (128, 32, 5), (124, 38, -3)])
    face = msp.add_polyface()
    face.append_face([(150, 30, 0), (158, 30, 0), (158, 38, 2)])
    face.append_face([(150, 30, 0), (158, 38, 2), (150, 38, 1)])
    mesh = msp.add_polymesh(size=(3, 3))
    for m in range(3):
        for n in range(3):
            mesh.set_mesh_vertex((m, n), (180 + 4 * m, 30 + 4 * n, m * n))
    # Row 2: block references, hatches, multiline text.
    block = doc.blocks.new('MARK', base_point=(1, 1))
    block.add_circle((1, 1), 2)
    block.add_line((-1, 1), (5, 1))
    block.add_attdef('NAME', (0, 4), dxfattribs={'height': 1})
    inner = doc.blocks.new('PAIR')
    inner.add_blockref('MARK', (0, 0))
    inner.add_blockref('MARK', (6, 0))
    ref = msp.add_blockref('MARK', (10, 70), dxfattribs={'xscale': 2, 'yscale': 1.5, 'rotation': 30})
    ref.add_auto_attribs({'NAME': 'first'})
    msp.add_blockref('PAIR', (-45, 65), dxfattribs={'extrusion': FLIPPED})
    array = msp.add_blockref('MARK', (66, 62))
    array.dxf.column_count, array.dxf.row_count = 2, 3
    array.dxf.column_spacing, array.dxf.row_spacing = 5, 4
    hatch = msp.add_hatch(color=3)
    hatch.paths.add_polyline_path([(100, 60), (110, 60, 0.5), (110, 68), (100, 68)], is_closed=True)
    hatch.paths.add_polyline_path([(103, 62), (106, 62), (106, 65)], is_closed=True)  # an island
    edges = msp.add_hatch(color=4, dxfattribs={'extrusion': FLIPPED, 'elevation': (0, 0, 1)})
    path_ = edges.paths.add_edge_path()
    path_.add_line((-130, 60), (-138, 60))
    path_.add_arc((-138, 64), 4, 270, 90, ccw=True)
    path_.add_ellipse((-134, 68), (-4, 0), 0.5, 0, 180, ccw=False)
    path_.add_line((-130, 68), (-130, 60))
    msp.add_mtext('Zeile eins\\PZeile {\\fArial;zwei}', dxfattribs={'insert': (160, 70), 'char_height': 1.5,
                                                                'width': 12, 'attachment_point': 7})
    # Row 3: splines, ellipse, dimension, solid, trace, face.
    msp.add_open_spline([(0, 90), (3, 98), (6, 88), (10, 96)])
    msp.add_spline(fit_points=[(30, 90), (33, 96), (37, 91), (40, 97)])
    msp.add_ellipse((65, 95), major_axis=(6, 2), ratio=0.5, start_param=0, end_param=4)
    dim = msp.add_linear_dim(base=(90, 98), p1=(90, 92), p2=(100, 92))
    dim.render()
    msp.add_solid([(120, 90), (128, 90), (120, 98), (128, 98)])
    msp.add_trace([(-150, 90), (-158, 92), (-150, 96)], dxfattribs={'extrusion': FLIPPED})
    msp.add_3dface([(180, 90, 0), (188, 90, 1), (188, 98, 2), (180, 98, 1)])
    # Row 4: leader, point, attribute definition, ray, construction line, multileader.
    msp.add_leader([(0, 120), (5, 126), (10, 126)])
    msp.add_point((35, 125))
    msp.add_attdef('LOOSE', (60, 125), dxfattribs={'height': 2})
    msp.add_ray((220, 125), (0.6, 0.8))
    msp.add_xline((260, 0), (0, 1))
    leader = msp.add_multileader_mtext('Standard')
    leader.set_content('Notiz', char_height=1.5)
    leader.add_leader_line(ezdxf.render.mleader.ConnectionSide.left, [Vec2(142, 118)])
    leader.build(insert=Vec2(150, 125))
    # Row 5: a wide polyline, a mesh, a shape.
    wide = msp.add_lwpolyline([(0, 150), (10, 150)], dxfattribs={'const_width': 2})
    mesh = msp.add_mesh()
    with mesh.edit_data() as data:
        data.vertices = [(30, 150, 0), (38, 150, 0), (38, 156, 2), (30, 156, 1)]
        data.faces = [(0, 1, 2, 3)]
    msp.add_shape('MARKER', (60, 152), size=2)
    flipped_text = msp.add_text('Flip', dxfattribs={'height': 2, 'insert': (-95, 150), 'extrusion': FLIPPED})
    msp.add_polyline2d([(-120, 150), (-128, 150), (-128, 156)], dxfattribs={'extrusion': FLIPPED})
    # Row 6: a multiline, a helix, a leader along a spline, a clipped image, a wipeout, text in
    # three columns.
    msp.add_mline([(0, 180), (10, 180), (10, 186)])
    msp.add_helix(radius=3, pitch=1, turns=2.5).translate(35, 183, 0)
    curved = msp.add_leader([(60, 178), (63, 185), (68, 185), (70, 179)])
    curved.dxf.path_type = 1
    clipped = msp.add_image(image_def, insert=(90, 176), size_in_units=(10, 8))
    clipped.set_boundary_path([(10, 70), (90, 70), (50, 10)])  # pixels from the top left
    msp.add_wipeout([(120, 176), (128, 176), (124, 184)])
    columns = msp.add_mtext_static_columns(['Erste Spalte', 'Zweite Spalte', 'Dritte Spalte'], width=6,
                                           gutter_width=1, height=5,
                                           dxfattribs={'insert': (150, 186), 'char_height': 1})
    doc.layouts.get('Layout1').add_line((0, 0), (10, 10))
    doc.saveas(os.path.join(HERE, 'rich.dxf'))

    # Points inside what an entity fills, or on a part of it away from its outline.
    inside = [(ref.attribs[0].dxf.insert + Vec3(0.5, 0.3), ref.dxf.handle, 'on the attribute of the reference'),
              (Vec3(102, 61), hatch.dxf.handle, 'inside the hatch, beside its island'),
              (Vec3(2, 33), msp.query('IMAGE')[0].dxf.handle, 'inside the image'),
              (Vec3(124, 94), msp.query('SOLID')[0].dxf.handle, 'inside the solid'),
              (Vec3(163, 72), msp.query('MTEXT')[0].dxf.handle, 'inside the multiline text'),
              (Vec3(152, 3.5), msp.query('TEXT')[0].dxf.handle, 'inside the box of the text'),
              (Vec3(95, 98.2), dim.dimension.dxf.handle, 'on the dimension text'),
              (Vec3(5, 150.9), wide.dxf.handle, 'within the width of the wide polyline'),
              (Vec3(34, 153), mesh.dxf.handle, 'inside the mesh'),
              (Vec3(153.5, 124.3), leader.multileader.dxf.handle, 'on the text of the multileader'),
              (Vec3(92.5, 151), flipped_text.dxf.handle, 'inside the box of the flipped text'),
              (Vec3(95, 180), clipped.dxf.handle, 'inside the clip of the image'),
              (Vec3(165, 183), columns.dxf.handle, 'inside the third column of the text')]
    # Windows that take an object only when they hold the whole of what shows of it.
    windows = [(columns.dxf.handle, (149, 180, 156.5, 187), 0, 'the first column of three'),
               (columns.dxf.handle, (149, 180, 170.5, 187), 1, 'all three columns'),
               (clipped.dxf.handle, (90.5, 176.5, 99.5, 183.5), 1, 'the clip but not the frame'),
               (clipped.dxf.handle, (90.5, 177, 99.5, 183.5), 0, 'the clip but its lower edge')]
    misses = [(35, 5, 'centre of the circle'), (65, 2, 'below the arc, inside its circle'),
              (97.83, 7.83, 'on the circle of the flipped arc, outside its angles'),
              (104.5, 62.8, 'inside the island of the hatch'),
              (35, 34, 'inside the polyline, which is not filled'),
              (122, 34, 'where a closing edge of the open 3D polyline would run'), (5, 92, 'beside the spline'),
              (220, 120, 'behind the start of the ray'), (5, 5, 'on the line in paper space'),
              (5, 151.2, 'beyond the width of the wide polyline'),
              (42, 66.5, 'between the circles of the flipped PAIR, inside its extents'),
              (91, 183, 'inside the frame of the clipped image, outside its clip')]
    write_picks(msp, 'rich_picks.txt', inside, misses, windows)


def write_picks(msp, name, inside, misses, windows=(), linked=()):
    estimated = {'TEXT', 'MTEXT', 'ATTDEF', 'INSERT', 'DIMENSION', 'MULTILEADER', 'RAY', 'XLINE', 'SHAPE'}
    cache = bbox.Cache()
    with open(os.path.join(HERE, name), 'w') as out:
        out.write('# handle type x y minx miny maxx maxy exact\n')
        for e in list(msp) + list(linked):
            p = point_on(e)
            if e.dxftype() in ('RAY', 'XLINE'):
                box = (0, 0, 0, 0)
            elif e.dxftype() == 'SPLINE' and not e.control_point_count():
                b = bbox.BoundingBox(fit_curve(e).flattening(0.001))
            elif e.dxftype() == 'LEADER' and e.dxf.path_type == 1:
                b = bbox.BoundingBox(fit_points_to_cad_cv(e.vertices).flattening(0.001))
            else:
                b = bbox.extents([e], cache=cache)
            if e.dxftype() not in ('RAY', 'XLINE'):
                # A shape without its font has no extents for ezdxf: its insertion point.
                box = (b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y) if b.has_data else (p.x, p.y, p.x, p.y)
            exact = int(e.dxftype() not in estimated)
            out.write('%s %s %.9g %.9g %.9g %.9g %.9g %.9g %d\n' % ((e.dxf.handle, e.dxftype(), p.x, p.y) + box + (exact,)))
        for p, handle, why in inside:
            out.write('inside %s %.9g %.9g %s\n' % (handle, p.x, p.y, why.replace(' ', '_')))
        # Points near kinds of objects that hit none of them.
        for x, y, why in misses:
            out.write('miss %s %s %s\n' % (x, y, why.replace(' ', '_')))
        for handle, (x0, y0, x1, y1), takes, why in windows:
            out.write('window %s %s %s %s %s %d %s\n' % (handle, x0, y0, x1, y1, takes, why.replace(' ', '_')))


def columns_r2010():
    """Text in three columns as R2010 keeps them: the first in the text, the layout in its extended
    data, the other columns in texts of their own."""
    doc = ezdxf.new('R2010')
    msp = doc.modelspace()
    columns = msp.add_mtext_static_columns(['Erste Spalte', 'Zweite Spalte', 'Dritte Spalte'], width=6,
                                           gutter_width=1, height=5,
                                           dxfattribs={'insert': (0, 10), 'char_height': 1})
    doc.saveas(os.path.join(HERE, 'columns_r2010.dxf'))
    windows = [(columns.dxf.handle, (-1, 4, 6.5, 11), 0, 'the first column of three'),
               (columns.dxf.handle, (-1, 4, 20.5, 11), 1, 'all three columns')]
    # ezdxf keeps the other columns inside the first; in the file they are texts of their own.
    write_picks(msp, 'columns_r2010_picks.txt', [], [], windows, columns.columns.linked_columns)


def r12():
    """The kinds an R12 drawing knows, with POLYLINE vertices and attributes as records of their own."""
    doc = ezdxf.new('R12')
    msp = doc.modelspace()
    msp.add_polyline2d([(0, 0), (8, 0), (8, 6)], dxfattribs={'closed': True}).vertices[0].dxf.bulge = -0.5
    msp.add_polyline3d([(20, 0, 0), (28, 2, 4), (24, 8, 1)])
    block = doc.blocks.new('TAGGED')
    block.add_line((0, 0), (4, 0))
    block.add_attdef('NO', (0, 1), dxfattribs={'height': 1})
    ref = msp.add_blockref('TAGGED', (40, 0), dxfattribs={'rotation': 90})
    ref.add_auto_attribs({'NO': '17'})
    msp.add_arc((-65, 5), 3, 10, 100, dxfattribs={'extrusion': FLIPPED})
    msp.add_solid([(80, 0), (86, 0), (80, 6)])
    msp.add_3dface([(100, 0, 0), (106, 0, 0), (106, 6, 3), (100, 6, 3)])
    msp.add_point((120, 3))
    msp.add_text('R12', dxfattribs={'insert': (130, 0), 'height': 2})
    doc.saveas(os.path.join(HERE, 'r12.dxf'))
    write_picks(msp, 'r12_picks.txt', [(ref.attribs[0].dxf.insert + Vec3(-0.5, 0.3), ref.dxf.handle,
                                        'on the attribute of the reference')],
                [(6, 3, 'inside the polyline, above its bulge'), (66.5, 2.4, 'on the circle of the flipped arc, outside its angles')])


def layers():
    doc = ezdxf.new('R2000')
    msp = doc.modelspace()
    doc.layers.add('Frozen').freeze()
    doc.layers.add('Off').off()
    doc.layers.add('Locked').lock()
    msp.add_line((0, 0), (10, 0))
    msp.add_line((0, 2), (10, 2), dxfattribs={'layer': 'Frozen'})
    msp.add_line((0, 4), (10, 4), dxfattribs={'layer': 'Off'})
    msp.add_line((0, 6), (10, 6), dxfattribs={'layer': 'Locked'})
    invisible = msp.add_line((0, 8), (10, 8))
    # A block whose one line is on the frozen layer: its reference has nothing to show there.
    doc.blocks.new('HIDDEN').add_line((0, 0), (4, 0), dxfattribs={'layer': 'Frozen'})
    block = doc.blocks.new('HALF')
    block.add_line((0, 0), (4, 0), dxfattribs={'layer': 'Frozen'})
    block.add_line((0, 1), (4, 1))
    msp.add_blockref('HIDDEN', (20, 0))
    msp.add_blockref('HALF', (20, 4))
    target = os.path.join(HERE, 'layers.dxf')
    doc.saveas(target)
    # ezdxf does not write the visibility (60) of an entity: put it in after the layer.
    with open(target) as f:
        text = f.read()
    record = '  5\n%s\n' % invisible.dxf.handle
    at = text.index('  8\n0\n', text.index(record)) + len('  8\n0\n')
    with open(target, 'w') as f:
        f.write(text[:at] + ' 60\n1\n' + text[at:])


def locked_image():
    doc = ezdxf.new('R2000')
    msp = doc.modelspace()
    doc.layers.add('Locked').lock()
    image_def = doc.add_image_def(filename='plan.png', size_in_pixel=(100, 50))
    msp.add_image(image_def, insert=(0, 0), size_in_units=(10, 5), dxfattribs={'layer': 'Locked'})
    msp.add_image(image_def, insert=(20, 0), size_in_units=(10, 5))
    doc.saveas(os.path.join(HERE, 'locked_image.dxf'))


def nearest():
    doc = ezdxf.new('R2000')
    msp = doc.modelspace()
    image_def = doc.add_image_def(filename='luftbild.png', size_in_pixel=(2000, 1500))
    image = msp.add_image(image_def, insert=(0, 0), size_in_units=(2000, 1500))
    # Control lines from points of the image to their targets in Web-Mercator metres, drawn after it.
    starts = [(300, 200), (1700, 250), (400, 1300)]
    targets = [(1113194.9, 6446275.8), (1118000.0, 6446275.8), (1113194.9, 6450000.0)]
    lines = [msp.add_line(a, b) for a, b in zip(starts, targets)]
    # A second image in a frame block drawn after it: frame lines 40 units outside the image.
    framed = msp.add_image(image_def, insert=(5000, 0), size_in_units=(800, 600))
    doc.blocks.new('RAHMEN').add_lwpolyline([(0, 0), (880, 0), (880, 680), (0, 680)], close=True)
    frame = msp.add_blockref('RAHMEN', (4960, -40))
    # Two close lines far from the rest, the newer above the older.
    older = msp.add_line((9000, 0), (9010, 0))
    newer = msp.add_line((9000, 0.0625), (9010, 0.0625))
    doc.saveas(os.path.join(HERE, 'nearest.dxf'))

    def beside(line, y, dx):
        a, b = Vec3(line.dxf.start), Vec3(line.dxf.end)
        return a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y) + dx, y

    picks = [(beside(lines[0], 500, 3), image, 'inside the image, 3 units beside a control line'),
             (beside(lines[2], 1400, -2), image, 'inside the image near the start of a control line'),
             ((1000, -50), None, '50 units below the image, far from the lines'),
             (beside(lines[1], 3000, 0.5), lines[1], 'half a unit beside a control line above the image'),
             ((5020, 300), framed, 'inside the framed image, 60 units from the frame'),
             ((4960.01, 300), frame, 'on the frame line'),
             ((4940, 300), None, 'outside the frame, 20 units from its line'),
             ((9005, 0.015625), older, 'nearer the older line'),
             ((9005, 0.03125), newer, 'halfway between the lines: the newer')]
    with open(os.path.join(HERE, 'nearest_picks.txt'), 'w') as out:
        out.write('# x y handle-or-dash why\n')
        for (x, y), hit, why in picks:
            out.write('%.9f %.9f %s %s\n' % (x, y, hit.dxf.handle if hit else '-', why.replace(' ', '_')))


def deep_blocks():
    """Blocks D0 ... D39, each with a line at the height of its number, D0 to D38 each with a
    reference to the next: a reference to D0 reaches deeper than references are followed, one to
    D33 does not."""
    for name, shallow_first in (('deep_first.dxf', False), ('shallow_first.dxf', True)):
        doc = ezdxf.new('R2000')
        for k in reversed(range(40)):
            block = doc.blocks.new('D%d' % k)
            block.add_line((0, k), (1, k))
            if k < 39:
                block.add_blockref('D%d' % (k + 1), (0, 0))
        msp = doc.modelspace()
        refs = [('D0', (0, 0)), ('D33', (100, 0))]
        for block, at in (reversed(refs) if shallow_first else refs):
            msp.add_blockref(block, at)
        doc.saveas(os.path.join(HERE, name))


# Kinds whose geometry lies in ACIS data or another program's: what their proxy graphics draw.
BY_PROXY_GRAPHICS = {'ACAD_PROXY_ENTITY', '3DSOLID', 'REGION', 'BODY', 'EXTRUDEDSURFACE', 'LOFTEDSURFACE',
                     'REVOLVEDSURFACE', 'SWEPTSURFACE', 'PLANESURFACE', 'NURBSURFACE', 'SECTIONOBJECT'}


def drawing_windows():
    """Objects of the real drawings whose place only ezdxf's reading tells: multiline texts with an
    embedded object (R2018), pictures and wipeouts by their clip, and objects drawn by their proxy
    graphics."""
    rows = []
    for name in sorted(glob.glob(os.path.join(DRAWINGS, '**', '*.dxf'), recursive=True)):
        try:
            doc = ezdxf.readfile(name)
        except Exception:
            continue
        rel = os.path.relpath(name, DRAWINGS)
        for e in doc.modelspace():
            exact = 1
            if e.dxftype() == 'MTEXT' and doc.dxfversion >= 'AC1032' and e.columns is not None:
                b = bbox.extents([e])
            elif e.dxftype() in ('IMAGE', 'WIPEOUT'):
                b = bbox.extents([e])  # within the clip boundary
            elif e.dxftype() in BY_PROXY_GRAPHICS and e.proxy_graphic:
                try:
                    parts = list(ProxyGraphic(e.proxy_graphic, doc).virtual_entities())
                except Exception:  # graphics ezdxf cannot read either
                    continue
                # Texts are measured by their font there, by their start point here.
                exact = int(not any(p.dxftype() in ('TEXT', 'MTEXT') for p in parts))
                b = bbox.extents(parts)
            else:
                continue
            if b.has_data:
                rows.append('%s %s %s %.9g %.9g %.9g %.9g %d\n' % (rel, e.dxf.handle, e.dxftype(), b.extmin.x, b.extmin.y,
                                                                 b.extmax.x, b.extmax.y, exact))
    with open(os.path.join(HERE, 'drawing_windows.txt'), 'w') as out:
        out.write('# drawing handle type minx miny maxx maxy exact\n')
        out.writelines(rows)


if __name__ == '__main__':
    os.makedirs(HERE, exist_ok=True)
    rich()
    columns_r2010()
    r12()
    layers()
    locked_image()
    nearest()
    deep_blocks()
    drawing_windows()
