.pragma library

// The dark sidebar's colours.
var background = "#1F2628"
var highlight = "#3A4A4D"
var hover = "#334043"
var subtleHover = "#283134"
var lightText = "#C3CDD0"
var dimText = "#6E7E82"
var sectionText = "#93A3A7"
var searchBox = "#2A3437"
var searchText = "#8A9A9E"
var divider = "#2E393C"
var star = "#FACC15"
