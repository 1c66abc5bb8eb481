// Draws the view model with three.js, as the host's own picture does: meshes without an
// override flat grey, triangle render items in their per-vertex colours, line items in their
// solid colour winning over the faces they lie on, background 0.25 grey, colours as they are
// (no colour management, no lighting). The camera is the host's: same eye, axes, angle of
// view and clipping distances.

import * as THREE from 'three';

THREE.ColorManagement.enabled = false;

const kMeshGrey = 0.6;

function solidColorOf(item) {
  const c = item.shader && item.shader.parameters && item.shader.parameters.solidColor;
  return c ? new THREE.Color(c[0], c[1], c[2]) : new THREE.Color(1, 1, 1);
}

export class ViewRenderer {
  constructor(canvas) {
    this.canvas = canvas;
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias: false, preserveDrawingBuffer: true });
    this.renderer.outputColorSpace = THREE.LinearSRGBColorSpace;
    this.renderer.setPixelRatio(1);
    this.renderer.setClearColor(new THREE.Color(0.25, 0.25, 0.25), 1);
    this.scene = new THREE.Scene();
    this.camera = new THREE.PerspectiveCamera(45, 4 / 3, 0.1, 10000);
    this.drawn = new Map(); // key -> {group, position, color, items: Map name -> {object, primitive}}
  }

  setSize(width, height) {
    this.renderer.setSize(width, height, false);
  }

  sync(model) {
    for (const [key, drawn] of this.drawn) {
      if (!model.objects.has(key)) {
        this.dispose(drawn);
        this.drawn.delete(key);
      }
    }
    for (const object of model.objects.values()) this.syncObject(object);
    if (model.camera) this.syncCamera(model.camera);
  }

  syncCamera(c) {
    this.camera.fov = c.fov;
    this.camera.aspect = c.width / c.height;
    this.camera.near = c.near;
    this.camera.far = c.far;
    this.camera.position.set(...c.eye);
    this.camera.up.set(...c.up);
    this.camera.lookAt(c.eye[0] + c.forward[0], c.eye[1] + c.forward[1], c.eye[2] + c.forward[2]);
    this.camera.updateProjectionMatrix();
    this.camera.updateMatrixWorld(true);
  }

  dispose(drawn) {
    this.scene.remove(drawn.group);
    for (const item of drawn.items.values()) item.object.geometry.dispose();
  }

  syncObject(object) {
    let drawn = this.drawn.get(object.key);
    if (drawn && object.dirty.rebuild) {
      this.dispose(drawn);
      drawn = null;
    }
    if (!drawn) {
      const group = new THREE.Group();
      group.matrixAutoUpdate = false;
      this.scene.add(group);
      drawn = { group, position: null, color: null, items: new Map() };
      this.drawn.set(object.key, drawn);
      object.dirty.positions = true;
      object.dirty.colors = true;
    }
    // Row-vector matrices read column by column are the column-vector matrix three uses.
    drawn.group.matrix.fromArray(object.matrix);
    drawn.group.matrixWorldNeedsUpdate = true;

    if (!drawn.position || drawn.position.array.length !== object.positions.length) {
      drawn.position = new THREE.BufferAttribute(object.positions, 3);
      for (const item of drawn.items.values()) item.object.geometry.setAttribute('position', drawn.position);
    } else if (object.dirty.positions) {
      // The model patches changed rows into the array the attribute already holds; only a
      // new array (a block of all rows) is copied in. Copying an array onto itself would clone
      // it first: a whole mesh's worth per drag.
      if (drawn.position.array !== object.positions) drawn.position.array.set(object.positions);
      drawn.position.needsUpdate = true;
    }
    if (object.colors) {
      if (!drawn.color || drawn.color.array.length !== object.colors.length) {
        drawn.color = new THREE.BufferAttribute(object.colors, 4, true);
        for (const item of drawn.items.values()) {
          if (item.usesColor) item.object.geometry.setAttribute('color', drawn.color);
        }
      } else if (object.dirty.colors) {
        if (drawn.color.array !== object.colors) drawn.color.array.set(object.colors);
        drawn.color.needsUpdate = true;
      }
    }
    this.syncItems(object, drawn);
    object.dirty = { positions: false, colors: false, indices: new Set(), rebuild: false };
  }

  syncItems(object, drawn) {
    const names = new Set(object.items.map((i) => i.name));
    for (const [name, item] of drawn.items) {
      if (!names.has(name)) this.removeItem(drawn, name, item);
    }
    for (const item of object.items) {
      let entry = drawn.items.get(item.name);
      if (entry && entry.primitive !== item.primitive) {
        this.removeItem(drawn, item.name, entry);
        entry = null;
      }
      if (!entry) {
        entry = this.makeItem(object, item, drawn);
        if (!entry) continue;
        drawn.items.set(item.name, entry);
        drawn.group.add(entry.object);
        object.dirty.indices.add(item.name);
      }
      const indices = object.indices.get(item.name);
      if (object.dirty.indices.has(item.name) && indices) {
        entry.object.geometry.setIndex(new THREE.BufferAttribute(indices, 1));
      }
      entry.object.visible = item.enabled && !!indices;
      if (entry.kind === 'line') entry.object.material.color.copy(solidColorOf(item));
    }
  }

  removeItem(drawn, name, entry) {
    drawn.group.remove(entry.object);
    entry.object.geometry.dispose();
    drawn.items.delete(name);
  }

  makeItem(object, item, drawn) {
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', drawn.position);
    const perVertex = !object.isMesh && item.primitive.startsWith('triangle') && !!drawn.color;
    if (perVertex) geometry.setAttribute('color', drawn.color);
    let created;
    if (item.primitive === 'triangles' || item.primitive === 'triangleStrip') {
      const material = new THREE.MeshBasicMaterial({
        color: object.isMesh ? new THREE.Color(kMeshGrey, kMeshGrey, kMeshGrey) : 0xffffff,
        vertexColors: perVertex,
        side: THREE.DoubleSide,
        // Lines and overrides drawn on the same surface win over it.
        polygonOffset: true,
        polygonOffsetFactor: object.isMesh ? 2 : 1,
        polygonOffsetUnits: object.isMesh ? 2 : 1,
      });
      created = { object: new THREE.Mesh(geometry, material), kind: 'mesh' };
    } else if (item.primitive === 'lines' || item.primitive === 'lineStrip') {
      const material = new THREE.LineBasicMaterial({ color: solidColorOf(item) });
      const line = item.primitive === 'lines' ? new THREE.LineSegments(geometry, material)
        : new THREE.Line(geometry, material);
      created = { object: line, kind: 'line' };
    } else if (item.primitive === 'points') {
      const material = new THREE.PointsMaterial({ color: solidColorOf(item), size: 3, sizeAttenuation: false });
      created = { object: new THREE.Points(geometry, material), kind: 'line' };
    } else {
      geometry.dispose();
      return null;
    }
    created.object.frustumCulled = false;
    created.primitive = item.primitive;
    created.usesColor = perVertex;
    return created;
  }

  render() {
    this.renderer.render(this.scene, this.camera);
  }

  // The colour at window position (x, y) (origin bottom-left), after a fresh render: [r, g, b, a].
  readPixel(x, y) {
    this.render();
    const gl = this.renderer.getContext();
    const out = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, out);
    return Array.from(out);
  }
}
