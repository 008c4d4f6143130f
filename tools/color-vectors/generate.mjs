// Writes the golden colour vectors the theme tests compare against.
// Run once with `npm install && node generate.mjs`; the JSON output is committed.
import {
  Hct, SchemeVibrant, SchemeTonalSpot, MaterialDynamicColors,
} from '@material/material-color-utilities';
import { writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const outDir = join(here, '..', '..', 'tests', 'fixtures', 'theme');
mkdirSync(outDir, { recursive: true });

const hex = (argb) => '#' + ((argb >>> 0).toString(16).toUpperCase().padStart(8, '0'));

const roles = [
  'primary', 'onPrimary', 'primaryContainer', 'onPrimaryContainer',
  'secondary', 'onSecondary', 'secondaryContainer', 'onSecondaryContainer',
  'tertiary', 'onTertiary', 'tertiaryContainer', 'onTertiaryContainer',
  'error', 'onError', 'errorContainer', 'onErrorContainer',
  'background', 'onBackground', 'surface', 'onSurface', 'surfaceVariant', 'onSurfaceVariant',
  'outline', 'outlineVariant', 'shadow', 'scrim', 'inverseSurface', 'inverseOnSurface',
  'inversePrimary', 'surfaceTint', 'surfaceDim', 'surfaceBright', 'surfaceContainerLowest',
  'surfaceContainerLow', 'surfaceContainer', 'surfaceContainerHigh', 'surfaceContainerHighest',
  'primaryFixed', 'primaryFixedDim', 'onPrimaryFixed', 'onPrimaryFixedVariant',
  'secondaryFixed', 'secondaryFixedDim', 'onSecondaryFixed', 'onSecondaryFixedVariant',
  'tertiaryFixed', 'tertiaryFixedDim', 'onTertiaryFixed', 'onTertiaryFixedVariant',
];

// Seeds: the palette seeds, the palettes' key tones, the classic orange and grey,
// and a few awkward ones (pure primaries, near-greys, yellow).
const seeds = [
  0xFF1E6FD9, 0xFF0E9A98, 0xFF7B4FD6, 0xFFD63B78, 0xFF2E9E6B, 0xFFD9414F, 0xFF546E7A,
  0xFF1757B8, 0xFF00696B, 0xFF6C39CD, 0xFF5E1DCF, 0xFFAC2358, 0xFF14684D, 0xFFAB2736, 0xFF465F6C,
  0xFFA8C8FF, 0xFF7ADBD8, 0xFFD0BCFF, 0xFFFFB1C8, 0xFF8FD8B8, 0xFFFFB3B9, 0xFFB4CAD6,
  0xFFFF8548, 0xFF9E9E9E,
  0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF000000, 0xFFFFFFFF, 0xFF808081, 0xFFE8C547,
];

const schemes = [];
for (const seed of seeds) {
  for (const variant of ['vibrant', 'tonalSpot']) {
    for (const dark of [false, true]) {
      for (const contrast of [0, 1]) {
        const hct = Hct.fromInt(seed);
        const s = variant === 'vibrant'
          ? new SchemeVibrant(hct, dark, contrast)
          : new SchemeTonalSpot(hct, dark, contrast);
        const colors = {};
        for (const r of roles) colors[r] = hex(MaterialDynamicColors[r].getArgb(s));
        schemes.push({ seed: hex(seed), variant, dark, contrast, colors });
      }
    }
  }
}
writeFileSync(join(outDir, 'schemes.json'), JSON.stringify({ schemes }, null, 1) + '\n');

// HCT both ways: a colour to hue/chroma/tone, and hue/chroma/tone to the nearest colour.
const toHct = [];
let x = 0x12345;
const next = () => { x = (Math.imul(x, 1103515245) + 12345) >>> 0; return x; };
for (let i = 0; i < 300; i++) {
  const argb = (0xFF000000 | (next() & 0xFFFFFF)) >>> 0;
  const h = Hct.fromInt(argb);
  toHct.push({ argb: hex(argb), hue: h.hue, chroma: h.chroma, tone: h.tone });
}
const fromHct = [];
for (let hue = 0; hue < 360; hue += 15) {
  for (const chroma of [0, 4, 16, 24, 36, 48, 60, 90, 120, 200]) {
    for (const tone of [0, 5, 10, 25, 40, 49.6, 50, 60, 75, 80, 90, 95, 98, 99, 100]) {
      fromHct.push({ hue, chroma, tone, argb: hex(Hct.from(hue, chroma, tone).toInt()) });
    }
  }
}
writeFileSync(join(outDir, 'hct.json'), JSON.stringify({ toHct, fromHct }, null, 1) + '\n');
console.log(`schemes: ${schemes.length}, toHct: ${toHct.length}, fromHct: ${fromHct.length}`);
