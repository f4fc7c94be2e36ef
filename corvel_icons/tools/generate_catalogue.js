#!/usr/bin/env node
// Builds the icon catalogue (src/lucide_catalogue.cpp) from the lucide-static package: each icon's strokes
// (24-unit box, width 2, round caps and joins) become one filled outline in a 256-unit box, and the areas
// enclosed by its closed shapes become the icon's fill. Run after scripts/setup:
//   node corvel_icons/tools/generate_catalogue.js
// The output is committed, so the build itself downloads and runs nothing.
'use strict';

const fs = require('fs');
const path = require('path');

const tools = path.resolve(__dirname, '../../tools/node_modules');
const paper = require(path.join(tools, 'paper'));
const { PaperOffset } = require(path.join(tools, 'paperjs-offset'));
const svgpath = require(path.join(tools, 'svgpath'));
const nodes = require(path.join(tools, 'lucide-static/icon-nodes.json'));
const version = require(path.join(tools, 'lucide-static/package.json')).version;

const SCALE = 256 / 24;
const HALF_STROKE = 1;
const PRECISION = 2;

paper.setup(new paper.Size(256, 256));
paper.settings.insertItems = false;

const num = (value) => Number.parseFloat(value);

function pointsOf(text) {
  const values = text.trim().split(/[\s,]+/).map(num);
  const points = [];
  for (let i = 0; i + 1 < values.length; i += 2) points.push(new paper.Point(values[i], values[i + 1]));
  return points;
}

// The geometry of one element as the SVG draws it, before stroking.
function shapeOf(tag, a) {
  switch (tag) {
    case 'path':
      // Arcs become cubics first: the drawing library trips over some degenerate ones.
      return new paper.CompoundPath(svgpath(a.d).unarc().abs().toString());
    case 'circle':
      return new paper.Path.Circle(new paper.Point(num(a.cx), num(a.cy)), num(a.r));
    case 'ellipse':
      return new paper.Path.Ellipse({
        center: [num(a.cx), num(a.cy)],
        radius: [num(a.rx), num(a.ry)],
      });
    case 'rect': {
      const rx = a.rx !== undefined ? num(a.rx) : a.ry !== undefined ? num(a.ry) : 0;
      const ry = a.ry !== undefined ? num(a.ry) : rx;
      return new paper.Path.Rectangle({
        point: [num(a.x), num(a.y)],
        size: [num(a.width), num(a.height)],
        radius: new paper.Size(rx, ry),
      });
    }
    case 'line':
      return new paper.Path.Line(new paper.Point(num(a.x1), num(a.y1)), new paper.Point(num(a.x2), num(a.y2)));
    case 'polyline':
      return new paper.Path({ segments: pointsOf(a.points), closed: false });
    case 'polygon':
      return new paper.Path({ segments: pointsOf(a.points), closed: true });
    default:
      throw new Error(`unknown element ${tag}`);
  }
}

function subpathsOf(item) {
  return item instanceof paper.CompoundPath ? item.children.slice() : [item];
}

// A stroke with round caps around a path too short to have a direction is a dot.
function dotAt(subpath) {
  const at = subpath.firstSegment ? subpath.firstSegment.point : new paper.Point(0, 0);
  return new paper.Path.Circle(at, HALF_STROKE);
}

// The offsetting library approximates the offset of a long curve badly (the stroke thins towards one end),
// so curves are cut into pieces of at most CURVE_PIECE units first.
const CURVE_PIECE = 2;

function subdivided(path) {
  const copy = path.clone({ insert: false });
  for (let i = 0; i < copy.curves.length; i++) {
    const curve = copy.curves[i];
    if (curve.isStraight()) continue;
    const parts = Math.ceil(curve.length / CURVE_PIECE);
    for (let k = parts; k >= 2; k--) curve.divideAtTime((k - 1) / k);
    i += parts - 1;
  }
  return copy;
}

function strokeOf(path) {
  return PaperOffset.offsetStroke(subdivided(path), HALF_STROKE, { cap: 'round', join: 'round', insert: false });
}

// The round-capped stroke of each segment on its own. Together the caps of neighbouring segments make
// exactly the round join between them, and single segments offset more reliably than whole paths.
function segmentStrokes(subpath) {
  if (subpath.curves.length === 0) return [dotAt(subpath)];
  return subpath.curves.map((curve) => {
    if (curve.length < 1e-6) return new paper.Path.Circle(curve.point1, HALF_STROKE);
    return strokeOf(new paper.Path([
      new paper.Segment(curve.point1, null, curve.handle1),
      new paper.Segment(curve.point2, curve.handle2, null),
    ]));
  });
}

// Unites pairwise, so that no single operation works on one ever-growing shape.
function uniteAll(items) {
  if (items.length === 0) return null;
  let level = items;
  while (level.length > 1) {
    const next = [];
    for (let i = 0; i + 1 < level.length; i += 2) next.push(level[i].unite(level[i + 1], { insert: false }));
    if (level.length % 2 === 1) next.push(level[level.length - 1]);
    level = next;
  }
  return level[0];
}

// Shapes turned the same way add up under the non-zero fill rule, so they draw as their union uncombined.
function sameTurn(items) {
  const out = new paper.CompoundPath({ insert: false });
  for (const item of items) {
    for (const sub of subpathsOf(item.clone({ insert: false }))) {
      sub.clockwise = true;
      out.addChild(sub);
    }
  }
  return out;
}

function dataOf(item) {
  if (!item) return '';
  const scaled = item.clone({ insert: false });
  scaled.scale(SCALE, new paper.Point(0, 0));
  return scaled.getPathData(null, PRECISION);
}

// Checking an outline against the stroke it stands for, on a grid over the 24-unit box: a cell is in the
// stroke when its centre lies within half the stroke width of the drawing (or inside a filled shape).
const GRID = 64;
const CELL = 24 / GRID;

function polylines(item) {
  const lines = [];
  for (const sub of subpathsOf(item.clone({ insert: false }))) {
    sub.flatten(0.02);
    const points = sub.segments.map((segment) => [segment.point.x, segment.point.y]);
    if (sub.closed && points.length > 0) points.push(points[0]);
    lines.push(points);
  }
  return lines;
}

function winding(lines, x, y) {
  let w = 0;
  for (const line of lines) {
    for (let i = 0; i + 1 < line.length; i++) {
      const [x1, y1] = line[i];
      const [x2, y2] = line[i + 1];
      const side = (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1);
      if (y1 <= y && y < y2 && side > 0) w++;
      else if (y2 <= y && y < y1 && side < 0) w--;
    }
  }
  return w;
}

function distance(lines, x, y) {
  let best = Infinity;
  for (const line of lines) {
    for (let i = 0; i + 1 < line.length; i++) {
      const [x1, y1] = line[i];
      const [x2, y2] = line[i + 1];
      const dx = x2 - x1, dy = y2 - y1;
      const length2 = dx * dx + dy * dy;
      const t = length2 > 0 ? Math.max(0, Math.min(1, ((x - x1) * dx + (y - y1) * dy) / length2)) : 0;
      best = Math.min(best, Math.hypot(x - x1 - t * dx, y - y1 - t * dy));
    }
    if (line.length === 1) best = Math.min(best, Math.hypot(x - line[0][0], y - line[0][1]));
  }
  return best;
}

// Which cells surely are in the stroke (1), surely not (0), or too near its edge to tell (-1).
function strokeGrid(drawn, solid) {
  const lines = drawn.flatMap(polylines);
  const solidLines = solid.flatMap(polylines);
  const grid = new Int8Array(GRID * GRID);
  for (let row = 0; row < GRID; row++) {
    for (let col = 0; col < GRID; col++) {
      const x = (col + 0.5) * CELL, y = (row + 0.5) * CELL;
      const d = distance(lines, x, y);
      if (winding(solidLines, x, y) !== 0) grid[row * GRID + col] = 1;
      else grid[row * GRID + col] = Math.abs(d - HALF_STROKE) < 0.2 ? -1 : d < HALF_STROKE ? 1 : 0;
    }
  }
  return grid;
}

function mismatches(grid, outline) {
  const lines = polylines(outline);
  let wrong = 0;
  for (let row = 0; row < GRID; row++) {
    for (let col = 0; col < GRID; col++) {
      const expected = grid[row * GRID + col];
      if (expected < 0) continue;
      const inside = winding(lines, (col + 0.5) * CELL, (row + 0.5) * CELL) !== 0;
      if (inside !== (expected === 1)) wrong++;
    }
  }
  return wrong;
}

const used = { whole: 0, segments: 0, unmerged: 0 };
const doubtful = [];

// A path that ends where it began without a close command (the bell's body) encloses an area all the
// same; its fill is the area it draws around.
function returnsToStart(subpath) {
  const segments = subpath.segments;
  return segments.length > 2 && segments[0].point.getDistance(segments[segments.length - 1].point) < 1e-3;
}

// The same outline, closed at its first point: the last segment's incoming curve now ends there.
function closedCopy(subpath) {
  const copy = subpath.clone({ insert: false });
  const last = copy.lastSegment;
  copy.firstSegment.handleIn = last.handleIn;
  last.remove();
  copy.closed = true;
  return copy;
}

function iconOf(name, elements) {
  const drawn = [];
  const solid = [];
  const enclosed = [];
  for (const [tag, attrs] of elements) {
    const shape = shapeOf(tag, attrs);
    const filled = attrs.fill !== undefined && attrs.fill !== 'none';
    for (const subpath of subpathsOf(shape)) {
      drawn.push(subpath);
      if (subpath.closed) enclosed.push(subpath);
      else if (returnsToStart(subpath)) enclosed.push(closedCopy(subpath));
      if (filled) solid.push(subpath);
    }
  }
  const grid = strokeGrid(drawn, solid);
  const solids = solid.map((s) => s.clone({ insert: false }));
  // Whole strokes united give the leanest data; the other ways are there for the shapes the offsetting
  // library gets wrong, which the grid check catches.
  const ways = [
    ['whole', () => uniteAll(drawn.map((s) => (s.length < 1e-6 ? dotAt(s) : strokeOf(s))).concat(solids))],
    ['segments', () => uniteAll(drawn.flatMap(segmentStrokes).concat(solids))],
    ['unmerged', () => sameTurn(drawn.flatMap(segmentStrokes).concat(solids))],
  ];
  let best = null;
  for (const [way, make] of ways) {
    let outline;
    try {
      outline = make();
    } catch (error) {
      continue;
    }
    const wrong = mismatches(grid, outline);
    if (!best || wrong < best.wrong) best = { way, outline, wrong };
    if (wrong <= 2) break;
  }
  used[best.way]++;
  if (best.wrong > 2) doubtful.push(`${name} (${best.wrong})`);
  let fill;
  try {
    fill = dataOf(uniteAll(enclosed.map((s) => s.clone({ insert: false }))));
  } catch (error) {
    fill = dataOf(sameTurn(enclosed));
  }
  return { name, fill, path: dataOf(best.outline) };
}

// With the sv suffix the compiler takes each length from the literal instead of counting characters.
function cppString(text) {
  return `${JSON.stringify(text)}sv`;
}

// With --check and names, only reports how those icons come out.
if (process.argv[2] === '--check') {
  for (const name of process.argv.slice(3)) iconOf(name, nodes[name]);
  console.log(JSON.stringify(used), doubtful.join(', '));
  process.exit(0);
}

const names = Object.keys(nodes).sort();
const icons = names.map((name) => iconOf(name, nodes[name]));

const out = [];
out.push(`// Generated by corvel_icons/tools/generate_catalogue.js from lucide-static ${version}`);
out.push('// (ISC licence, see corvel_icons/LICENSE.lucide). Do not edit.');
out.push('#include "corvel_icons/src/lucide_icon.h"');
out.push('');
out.push('namespace corvel_icons {');
out.push('namespace {');
out.push('');
out.push('using namespace std::string_view_literals;');
out.push('');
out.push('constexpr LucideIcon kIcons[] = {');
for (const icon of icons) {
  out.push(`    {${cppString(icon.name)},`);
  out.push(`     ${cppString(icon.fill)},`);
  out.push(`     ${cppString(icon.path)}},`);
}
out.push('};');
out.push('');
out.push('}  // namespace');
out.push('');
out.push('std::span<const LucideIcon> lucideIcons() { return kIcons; }');
out.push('');
out.push('}  // namespace corvel_icons');
out.push('');

const target = path.resolve(__dirname, '../src/lucide_catalogue.cpp');
fs.writeFileSync(target, out.join('\n'));
fs.copyFileSync(path.join(tools, 'lucide-static/LICENSE'), path.resolve(__dirname, '../LICENSE.lucide'));
console.log(`${icons.length} icons written to ${target}: ${JSON.stringify(used)}`);
if (doubtful.length > 0) console.log(`outlines off the stroke in more than 2 of ${GRID * GRID} cells: ${doubtful.join(', ')}`);
