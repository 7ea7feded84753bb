package com.handsinthedark.game;

import org.libsdl.app.SDLActivity;

// The game's activity: SDL's, loading SDL2 and then the game (libmain.so).
public class GameActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "openal", "main"};
    }
}
