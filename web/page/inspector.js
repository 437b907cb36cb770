// The page's "Look inside" panel: the stage inspector's views of the frame
// on screen (the palette, the colour index, the shade table, the heat field,
// the frame parameters, the gradient before matching), drawn from the RGB
// pictures the module works out (web_inspect_* in web/exports.cpp). Open,
// it follows the run a few times a second; once a run has ended it keeps
// the last frame's views. The pointer over a view names what lies there.

const refreshMs = 100;
const shownScale = 2; // each view at twice its size where the page has room

export class Inspector {
  constructor(module, details, views, point, isRunning) {
    this.module = module;
    this.details = details;
    this.point = point;
    this.isRunning = isRunning;
    this.canvases = [];
    const count = module._web_inspect_views();
    if (count === 0) {
      return; // the program shows no stages: no panel
    }
    details.hidden = false;
    for (let i = 0; i < count; i += 1) {
      const figure = document.createElement('figure');
      const canvas = document.createElement('canvas');
      canvas.width = module._web_inspect_width(i);
      canvas.height = module._web_inspect_height(i);
      canvas.style.width = `${canvas.width * shownScale}px`;
      canvas.dataset.view = module.UTF8ToString(module._web_inspect_name(i));
      canvas.addEventListener('mousemove', (event) => this.name(i, canvas, event));
      const caption = document.createElement('figcaption');
      caption.textContent = canvas.dataset.view;
      figure.append(canvas, caption);
      views.append(figure);
      this.canvases.push(canvas);
    }
    details.addEventListener('toggle', () => this.refresh());
    setInterval(() => this.refresh(), refreshMs);
  }

  // While the run sleeps between frames: the frame on screen, captured now.
  refresh() {
    if (!this.details.open || this.canvases.length === 0) {
      return;
    }
    if (this.isRunning() && this.module._web_inspect_capture() !== 1) {
      return;
    }
    this.draw();
  }

  // The run has ended: its last captured frame stays shown.
  ended() {
    if (this.canvases.length > 0) {
      this.draw();
    }
  }

  draw() {
    const frame = this.module._web_inspect_frame();
    if (frame === 0) {
      return;
    }
    this.canvases.forEach((canvas, i) => {
      const address = this.module._web_inspect_rgb(i);
      if (address === 0) {
        return;
      }
      const width = this.module._web_inspect_width(i);
      const height = this.module._web_inspect_height(i);
      if (width === 0 || height === 0) {
        return;
      }
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      const rgb = this.module.HEAPU8.subarray(address, address + width * height * 3);
      const image = new ImageData(width, height);
      for (let p = 0, q = 0; p < rgb.length; p += 3, q += 4) {
        image.data[q] = rgb[p];
        image.data[q + 1] = rgb[p + 1];
        image.data[q + 2] = rgb[p + 2];
        image.data[q + 3] = 255;
      }
      canvas.getContext('2d').putImageData(image, 0, 0);
    });
    this.details.dataset.frame = String(frame);
  }

  name(i, canvas, event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) * canvas.width) / box.width);
    const y = Math.floor(((event.clientY - box.top) * canvas.height) / box.height);
    const text = this.module.UTF8ToString(this.module._web_inspect_point(i, x, y));
    if (text) {
      this.point.textContent = `${canvas.dataset.view}: ${text}`;
    }
  }
}
